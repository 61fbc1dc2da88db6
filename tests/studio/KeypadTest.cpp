/*
 * Checks that the back key is offered to the registered delegates from the newest to the oldest,
 * and that the first one to return true ends the round.
 */
#include <string>
#include <vector>

#include "director/Director.h"
#include "layer/KeypadDelegate.h"
#include "layer/KeypadDispatchCenter.h"
#include "node/Scene.h"
#include "support/EngineFixture.h"

using namespace studio;

namespace {

class KeypadTest : public testing_support::EngineFixture {};

struct Layer : KeypadDelegate {
    Layer(std::string n, bool t, std::vector<std::string>* l) : name(std::move(n)), takes(t), log(l) {}
    bool onBackKeyDown() override {
        log->push_back(name);
        return takes;
    }
    std::string name;
    bool takes;
    std::vector<std::string>* log;
};

TEST_F(KeypadTest, NewestFirstUntilOneTakesIt) {
    runScene(eng::Scene::create());
    std::vector<std::string> got;
    // Registration order decides, not this order: old goes in first, so it is reached only once
    // scene has been removed.
    Layer scene("scene", true, &got), bar("bar", false, &got), old("old", true, &got);
    auto* center = KeypadDispatchCenter::getInstance();
    center->addDelegate(&old);
    center->addDelegate(&scene);
    center->addDelegate(&bar);
    eng::Director::getInstance()->queueKey(eng::KeyCode::Back, true);
    // Press and release together cause a single round, as the one pass through got shows.
    eng::Director::getInstance()->queueKey(eng::KeyCode::Back, false);
    frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"bar", "scene"}));
    center->removeDelegate(&scene);
    got.clear();
    EXPECT_TRUE(center->dispatchBackKey());
    EXPECT_EQ(got, (std::vector<std::string>{"bar", "old"}));
    // The dispatch centre is shared and holds pointers to these locals, so they must be taken out
    // before the test returns.
    center->removeDelegate(&bar);
    center->removeDelegate(&old);
}

}  // namespace

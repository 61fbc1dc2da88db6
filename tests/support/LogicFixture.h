#pragma once

#include <fstream>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "paint/ScribbleNode.h"
#include "platform/FileUtils.h"
#include "support/EngineFixture.h"
#include "support/Pictures.h"
#include "tool/LogicData.h"
#include "tool/OperateLogic.h"
#include "tool/RuntimeFactory.h"

namespace testing_support {

// Operation logics at work on a small model of the test's own: its pictures go to a fresh folder
// that is the only search path (the asset root is the generated pack, for particles and sounds);
// the model stands at (320, 600) in a content layer (depth 50) of the running scene. The logics a
// test makes, and the listeners it adds, go with the test.
class LogicFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = makeTempDir("logic");
        auto* files = eng::FileUtils::getInstance();
        savedRoot = files->getAssetRoot();
        savedPaths = files->getSearchPaths();
        files->setAssetRoot(GLIM_ASSET_DIR);
        files->setSearchPaths({dir + "/"});
        dot = picture("dot.png", 1, 1, {{255, 255, 255, 255}});
    }
    void TearDown() override {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        for (auto* l : listeners) d->removeEventListener(l);
        for (studio::OperateLogic* l : logics) l->release();
        EngineFixture::TearDown();
        eng::FileUtils::getInstance()->setAssetRoot(savedRoot);
        eng::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }

    // A picture of rows from the top, written into the folder; its path.
    std::string picture(const std::string& name, int w, int h, const std::vector<Px>& px) {
        return writePicture(dir, name, w, h, px);
    }
    // The model "model" of the given bones (the export's bone list) in a new running scene. Its
    // export is dropped again at once: the armature keeps what it was made from.
    void buildModel(const std::string& bones) {
        const std::string exportFile = dir + "/model.ExportJson";
        std::ofstream(exportFile)
            << R"({"version": 1, "frameRate": 60, "armatures": [{"name": "model", "bones": [)" << bones
            << R"(], "movements": [{"name": "idle", "duration": 5, "loop": true}]}]})";
        auto* armatures = eng::ArmatureDataManager::getInstance();
        ASSERT_TRUE(armatures->addArmatureFileInfo(exportFile));
        auto* scene = eng::Scene::create();
        content = eng::Layer::create();
        scene->addChild(content, 50);
        model = eng::Armature::create("model");
        armatures->removeAll();
        ASSERT_NE(model, nullptr);
        model->setPosition(320, 600);
        content->addChild(model);
        runScene(scene);
    }
    // "logic_begin" and "logic_done" as "<event>:<name>" in `events`.
    void recordLogicEvents() {
        auto* d = eng::Director::getInstance()->getEventDispatcher();
        for (const char* name : {"logic_begin", "logic_done"})
            listeners.push_back(d->addCustomEventListener(name, [this, name](eng::EventCustom* e) {
                const auto* data = static_cast<studio::LogicData*>(e->getUserData());
                events.push_back(std::string(name) + ":" + data->name);
            }));
    }
    // A logic made by name and given its bean (the brush the dot, the target the model unless
    // another is given), as a tool of the scene would be.
    template <class T = studio::OperateLogic>
    T* logic(const std::string& name, const std::string& bone, const std::string& targetPath = "",
             const std::string& particle = "", eng::Node* target = nullptr) {
        T* l = studio::RuntimeFactory::getRuntimeByName<T>(name);
        EXPECT_NE(l, nullptr) << name;
        if (!l) return nullptr;
        l->retain();
        logics.push_back(l);
        studio::ToolBean bean;
        bean.setTarget(target ? target : model);
        bean.setBoneName(bone);
        bean.setTargetPath(targetPath);
        bean.setBrushPath(dot);
        bean.setParticle(particle);
        l->setContentLayer(content);
        l->setToolBean(bean);
        l->dataRefresh();
        return l;
    }
    // Each name makes a new object of its class at every lookup, and the registry lists the
    // names in this order.
    static void expectRegistered(const std::vector<std::pair<std::string, std::type_index>>& expected,
                                 const std::vector<std::string>& listed) {
        std::vector<std::string> names;
        for (const auto& [name, type] : expected) {
            SCOPED_TRACE(name);
            names.push_back(name);
            studio::OperateLogic* a = studio::RuntimeFactory::getRuntimeByName<studio::OperateLogic>(name);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(std::type_index(typeid(*a)), type);
            EXPECT_NE(a, studio::RuntimeFactory::getRuntimeByName<studio::OperateLogic>(name));
        }
        EXPECT_EQ(listed, names);
    }
    // A painting node's canvas as shown, rows from the top.
    static std::vector<Px> shown(const studio::ScribbleNode* node) { return shownPixels(node->getCanvas()); }

    std::string dir, savedRoot, dot;
    std::vector<std::string> savedPaths;
    eng::Layer* content = nullptr;
    eng::Armature* model = nullptr;
    std::vector<eng::EventListenerCustom*> listeners;
    std::vector<std::string> events;
    std::vector<studio::OperateLogic*> logics;
};

}  // namespace testing_support

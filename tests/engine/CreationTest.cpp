#include <functional>
#include <string>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

class CreationTest : public testing_support::EngineFixture {};

// Answers its initialisers as told and keeps the value they were given.
class Probe : public Ref {
public:
    bool init(int v) {
        value = v;
        return v >= 0;
    }
    bool initWith(bool ok, int v) {
        value = v;
        return ok;
    }
    int value = 0;
};

TEST_F(CreationTest, EveryFormHandsOverAnAutoreleasedObjectOrFreesItAndGivesNull) {
    struct Case {
        const char* what;
        std::function<Probe*()> make;
        int value;  // -1: nothing made
    };
    const Case cases[] = {
        {"init", [] { return createAutoreleased<Probe>(3); }, 3},
        {"init refuses", [] { return createAutoreleased<Probe>(-2); }, -1},
        {"named member", [] { return createAutoreleasedWith<Probe>(&Probe::initWith, true, 5); }, 5},
        {"named member refuses", [] { return createAutoreleasedWith<Probe>(&Probe::initWith, false, 5); },
         -1},
        {"callable",
         [] { return createAutoreleasedWith<Probe>([](Probe* p) { return p->initWith(true, 7); }); }, 7},
        {"made elsewhere, refuses",
         [] { return initAutoreleased(new Probe(), [](Probe* p) { return p->initWith(false, 1); }); }, -1},
        {"made by its constructor", [] { return autoreleased(new Probe()); }, 0},
    };
    const int64_t before = Ref::liveCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe* p = c.make();
        ASSERT_EQ(p != nullptr, c.value >= 0);
        if (!p) {
            EXPECT_EQ(Ref::liveCount(), before) << "a refused object is freed at once";
            continue;
        }
        EXPECT_EQ(p->value, c.value);
        EXPECT_EQ(p->getReferenceCount(), 1u);
        AutoreleasePool::getInstance()->clear();
        EXPECT_EQ(Ref::liveCount(), before) << "the pool held the only reference";
    }
}

}  // namespace

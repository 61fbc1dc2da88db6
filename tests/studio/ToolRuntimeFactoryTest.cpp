/*
 * Registers effect classes by name from static objects, then looks them up through the factory.
 * Two classes compete for one name and a third fails its init, so the test covers which
 * registration wins, what a lookup returns and when it returns null. The registrations run during
 * static initialisation, before any test body starts.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "support/EngineFixture.h"
#include "tool/CreateDynamic.h"
#include "tool/Effect.h"
#include "tool/RuntimeFactory.h"

using namespace studio;

namespace {

class FirstEffect final : public Effect {
public:
    static FirstEffect* createRuntime() { return eng::createAutoreleased<FirstEffect>(); }
};
class SecondEffect final : public Effect {
public:
    static SecondEffect* createRuntime() { return eng::createAutoreleased<SecondEffect>(); }
};
class FailingEffect final : public Effect {
public:
    bool init() override { return false; }
    static FailingEffect* createRuntime() { return eng::createAutoreleased<FailingEffect>(); }
};

// As the game's classes do: registrations from static objects, before main.
const CreateDynamic kFirst("FactoryTestEffect", &FirstEffect::createRuntime);
// Statics in one source file are initialised from top to bottom, so this one finds the name
// already taken by kFirst. Swapping the two would make SecondEffect the winner.
const CreateDynamic kSecond("FactoryTestEffect", &SecondEffect::createRuntime);
const CreateDynamic kFailing("FactoryTestFailing", &FailingEffect::createRuntime);

using ToolRuntimeFactoryTest = testing_support::EngineFixture;

TEST_F(ToolRuntimeFactoryTest, EachLookupMakesANewAutoreleasedObjectOfTheFirstRegistration) {
    EXPECT_TRUE(kFirst.isRegistered());
    EXPECT_FALSE(kSecond.isRegistered());
    eng::Ref* a = RuntimeFactory::getRuntimeByName("FactoryTestEffect");
    eng::Ref* b = RuntimeFactory::getRuntimeByName("FactoryTestEffect");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Both classes share a registered name, so only the concrete type shows which creator ran.
    EXPECT_NE(dynamic_cast<FirstEffect*>(a), nullptr);
    // The single reference belongs to the autorelease pool; a caller that keeps the object longer
    // must retain it.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_TRUE(eng::AutoreleasePool::getInstance()->contains(a));

    EXPECT_EQ(RuntimeFactory::getRuntimeByName("NoSuchClass"), nullptr);
    // This name is registered, yet the lookup gives null because init returns false.
    EXPECT_EQ(RuntimeFactory::getRuntimeByName("FactoryTestFailing"), nullptr);
    const auto names = RuntimeFactory::getRegisteredNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "FactoryTestEffect"), 1);
}

}  // namespace

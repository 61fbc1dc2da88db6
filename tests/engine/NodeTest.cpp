/*
 * Checks the scene tree: child order, guarded adding, ownership, coordinate conversion, name
 * search, opacity and running state. Nodes made by create belong to the autorelease pool and are
 * freed at the end of a frame unless a parent or a retain holds them, so a test that steps frames
 * must keep what it still needs. Some tests look for crashes or leaks in removal and destruction
 * rather than for a returned value.
 */
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "node/Node.h"
#include "node/Scene.h"
#include "support/EngineFixture.h"

using namespace eng;

namespace {

class NodeTest : public testing_support::EngineFixture {};

Node* named(const std::string& n) {
    auto* node = Node::create();
    node->setName(n);
    return node;
}

std::string order(const Node* parent) {
    std::string s;
    for (auto* c : parent->getChildren()) s += c->getName();
    return s;
}

TEST_F(NodeTest, ChildrenSortByZThenArrival) {
    auto* root = Node::create();
    root->addChild(named("a"), 1);
    root->addChild(named("b"), -1);
    root->addChild(named("c"), 1);
    root->addChild(named("d"), 0);
    // Sorted by z this is -1, 0, 1, 1, and a comes before c because it was added first; raising a
    // to 5 then moves it last.
    EXPECT_EQ(order(root), "bdac");
    root->getChildByName("a")->setLocalZOrder(5);
    EXPECT_EQ(order(root), "bdca");
}

TEST_F(NodeTest, AddGuardsLogAndIgnore) {
    auto* a = Node::create();
    auto* b = Node::create();
    auto* child = Node::create();
    a->addChild(child);
    // Three refusals follow: the child already has a parent, the child is null, and a node cannot
    // be its own child. The first parent keeps the child.
    b->addChild(child);
    b->addChild(nullptr);
    a->addChild(a);
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(countLogged("addChild"), 3);
}

TEST_F(NodeTest, ChildOutlivesItsParentAndJoinsAnother) {
    // Made with new, it has one reference and no pool entry, so release destroys it at once and
    // not at the end of the frame.
    auto* parent = new Node();
    auto* kept = Node::create();
    kept->retain();
    parent->addChild(kept);
    parent->release();  // destroyed: the child is detached, not freed
    EXPECT_EQ(kept->getParent(), nullptr);
    auto* other = Node::create();
    other->addChild(kept);
    EXPECT_EQ(kept->getParent(), other);
    kept->release();
}

TEST_F(NodeTest, AutoreleasedNodeIsFreedAtFrameEnd) {
    int64_t before = Ref::liveCount();
    Node::create();
    EXPECT_EQ(Ref::liveCount(), before + 1);
    frames(1);
    EXPECT_EQ(Ref::liveCount(), before);
}

struct BoxCase {
    const char* what;
    Vec2 anchor;
    bool ignoreAnchor;
    float scale;
    float rotation;
    Rect expected;
};

TEST_F(NodeTest, BoundingBoxUnderAnchorScaleAndRotation) {
    // The plain centred box starts at 100 - 20 and 200 - 10. With the anchor ignored, the unscaled
    // box spans 100 to 140 by 200 to 220; doubling it about its centre (120, 210) gives the corner
    // (80, 190).
    const std::vector<BoxCase> cases = {
        {"plain node", {0, 0}, false, 1, 0, {100, 200, 40, 20}},
        {"centred", {0.5f, 0.5f}, false, 1, 0, {80, 190, 40, 20}},
        {"centred, scaled", {0.5f, 0.5f}, false, 2, 0, {60, 180, 80, 40}},
        {"centred, quarter turn", {0.5f, 0.5f}, false, 1, 90, {90, 180, 20, 40}},
        {"ignore anchor, scaled about the centre", {0.5f, 0.5f}, true, 2, 0, {80, 190, 80, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* n = Node::create();
        n->setContentSize(Size(40, 20));
        n->setAnchorPoint(c.anchor);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setPosition(100, 200);
        n->setScale(c.scale);
        n->setRotation(c.rotation);
        Rect r = n->getBoundingBox();
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-3);
    }
}

TEST_F(NodeTest, SpaceConversionsRoundTripThroughAChain) {
    auto* outer = Node::create();
    outer->setPosition(50, 60);
    outer->setScale(2);
    auto* inner = Node::create();
    inner->setPosition(10, 10);
    inner->setRotation(30);
    outer->addChild(inner);
    Vec2 world = inner->convertToWorldSpace(Vec2(5, 7));
    Vec2 back = inner->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 7, 1e-4);
    // Scale comes before translation: 1 * 2 + 50 = 52 and 1 * 2 + 60 = 62.
    EXPECT_EQ(outer->convertToWorldSpace(Vec2(1, 1)), Vec2(52, 62));
}

TEST_F(NodeTest, FindByNameIsDepthFirstOverDescendants) {
    auto* root = named("x");
    auto* a = named("a");
    auto* deep = named("x");
    deep->setTag(1);
    a->addChild(deep);
    auto* late = named("x");
    late->setTag(2);
    root->addChild(a);
    root->addChild(late);
    // The search goes down through a before it reaches late, while getChildByName looks at direct
    // children and so finds late.
    EXPECT_EQ(root->findDescendantByName("x"), deep);  // root itself does not match
    EXPECT_EQ(root->getChildByName("x"), late);
    EXPECT_EQ(root->findDescendantByName("none"), nullptr);
}

TEST_F(NodeTest, OpacityCascadesOnlyWhenAsked) {
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    child->setOpacity(200);
    // Integer arithmetic: 25600 / 255 gives 100.
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 128 / 255);
}

TEST_F(NodeTest, ChildAddedToARunningParentEntersAtOnce) {
    auto* scene = Scene::create();
    runScene(scene);
    auto* child = Node::create();
    scene->addChild(child);
    EXPECT_TRUE(child->isRunning());
    child->retain();
    child->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    child->release();
}

TEST_F(NodeTest, RemovingAnAncestorFromInsideAChildCallbackIsSafe) {
    auto* scene = Scene::create();
    runScene(scene);
    auto* grand = Node::create();
    auto* parent = Node::create();
    auto* child = Node::create();
    grand->addChild(parent);
    parent->addChild(child);
    scene->addChild(grand);
    bool ran = false;
    // By the time this fires the pool has let go of the nodes, so the scene alone holds the branch
    // and the removal drops the last reference while the child's own callback is running. Writing
    // ran afterwards needs the closure to be still alive.
    child->scheduleOnce(
        [&](float) {
            grand->removeFromParent();  // frees the whole branch once the callback returns
            ran = true;
        },
        0.1f, "k");
    seconds(0.5);
    EXPECT_TRUE(ran);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace

namespace {

struct TidyNode : eng::Node {
    ~TidyNode() override { removeAllChildren(); }  // guards inside must not free it twice
};

TEST_F(NodeTest, ADestructorMayEmptyItsOwnChildList) {
    auto* n = new TidyNode();
    n->addChild(Node::create());
    n->release();
    // The pool still holds the child; its release at the end of the frame would hit freed memory
    // if the destructor had dropped one reference too many.
    frames(1);
    SUCCEED();
}

}  // namespace

/*
 * Runs the spa, makeup and dress layers on the real asset pack, with small subclasses standing in
 * for game scenes. Those of the spa and makeup layers write their hook calls into a list, so a
 * test can check which hooks a layer calls and in what order. A layer is built from a layout,
 * usually shown in a scene, and given a tool pager where tools are needed. The tests then send
 * clicks, swipes and strokes, or call bone operations directly, and read the call list, the bones'
 * displays or the rendered pixels. The tool manager and armature data are shared between tests, so
 * the fixture clears them.
 */
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "grid/GridView.h"
#include "grid/IAPAdapter.h"
#include "logic/LogicCanvas.h"
#include "logic/Logic_4.h"
#include "model/DressLayer.h"
#include "model/MakeUpLayer.h"
#include "model/SpaLayer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "paint/ScribbleArmatureNode.h"
#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "screen/CMVisibleRect.h"
#include "support/EngineFixture.h"
#include "tool/LogicData.h"
#include "tool/OperateLogic.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"
#include "tool/ToolPageControl.h"
#include "ui/Widget.h"

using namespace studio;

namespace {

// Builds a layer in two steps, since the hooks run inside initWithCSBFile and virtual calls reach
// the subclass only once it is constructed. On success the autorelease pool owns the layer, so a
// caller must add it to a scene or retain it before the pool is cleared. If the layout can't be
// loaded, the layer is deleted and the result is null.
template <class T>
T* made(const std::string& layout) {
    auto* layer = new T();
    if (layer->initWithCSBFile(layout)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

eng::Armature* loadModel(const std::string& exportFile, const std::string& name) {
    auto* armatures = eng::ArmatureDataManager::getInstance();
    // The file's data is removed first, so a model loaded earlier in the same test does not decide
    // what this one is made from.
    armatures->removeArmatureFileInfo(exportFile);
    armatures->addArmatureFileInfo(exportFile);
    return eng::Armature::create(name);
}

// What a scene built on a model layer does at init: the manager on the content layer, the tool
// pager in the layout's "table".
template <class Layer>
ToolPageControl* placeTools(Layer* layer, const std::string& table, float bar) {
    auto* m = ToolManager::getInstance();
    // The manager is emptied and bound to this layer's content before loadTools creates the tools,
    // so none of them meets the manager of an earlier layer.
    m->clear(true);
    m->clearToolfnCall();
    m->registerManager(layer->getContentLayer(), 49);
    ToolPageControl* pager = layer->loadTools(table, bar, 20);
    eng::ui::Widget* slot = layer->findViewByName("table");
    // With the anchor at the bottom centre, an x of half the slot's width centres the pager in the
    // slot.
    pager->setAnchorPoint({0.5f, 0});
    CMVisibleRect::setPosition(pager, slot->getContentSize().width / 2, 20, kBorderCenter, kBorderBottom);
    slot->addChild(pager, 50);
    return pager;
}

class TestSpa final : public SpaLayer {
public:
    std::vector<std::string> calls;
    // Has to be set before initWithCSBFile, because initModel reads it during that call.
    bool withModel = true;

    void initModel() override {
        calls.push_back("initModel");
        if (!withModel) return;
        eng::Armature* model = loadModel("studio/animation/spa/PLUX_Spa.ExportJson", "PLUX_Spa");
        CMVisibleRect::setPosition(model, 320, 500);
        addToContentLayer(model, -1);
        setModel(model);
    }
    void replaceModel() override { calls.push_back("replaceModel"); }
    void preHideModel() override { calls.push_back("preHideModel"); }
    void toolAdded(Tool* tool) override { calls.push_back("toolAdded " + tool->getToolTag()); }
    void logicDone(eng::EventCustom* e) override {
        calls.push_back("logicDone " + static_cast<LogicData*>(e->getUserData())->name);
    }
    // The base class runs first, so anything it triggers is recorded ahead of the pageChange
    // entry. The makeup subclass below does the same, and a test depends on that order.
    void pageChange(int page) override {
        SpaLayer::pageChange(page);
        calls.push_back("pageChange " + std::to_string(page));
    }
};

class TestMakeUp final : public MakeUpLayer {
public:
    TestMakeUp() { setItemRootPath("content/makeup"); }
    std::vector<std::string> calls;

    // Leaves the model as a game scene would. Parts that are painted later get opacity 0, or they
    // would show in the saved makeup picture before any stroke. The three accessories get display
    // index -1, which leaves the bone without a display.
    void initModel() override {
        calls.push_back("initModel");
        eng::Armature* model = loadModel("studio/animation/makeup/PLUX_MakeUp.ExportJson", "PLUX_MakeUp");
        CMVisibleRect::setPosition(model, 320, 440);
        addToContentLayer(model, 0, 0);
        setModel(model);
        // As the makeup scene leaves its model: the painted parts start transparent.
        for (const char* bone : {"eyeliner_1", "eyelash_1", "eyelash_2", "blusher_1", "blusher_2",
                                 "eye_shadow_1", "eye_shadow_2"})
            model->getBone(bone)->getDisplayRenderNode()->setOpacity(0);
        for (const char* bone : {"headwear_1", "earings_1", "necklace_1"})
            model->getBone(bone)->changeDisplayWithIndex(-1);
    }
    void replaceModel() override { calls.push_back("replaceModel"); }
    // These bones go into the picture that saveMakeUpSprite renders. The size given here is that
    // of the resulting sprite, 512 by 512.
    void initSaveBoneNames(std::vector<std::string>& names) override {
        calls.push_back("initSaveBoneNames");
        for (const char* n : {"eyelash_1", "eyelash_2", "eyeliner_0", "eyeliner_1", "blusher_1", "blusher_2",
                              "lip_gross", "brow_1"})
            names.push_back(n);
        setMakeUpSizeAndScale(eng::Size(512, 512), 0.185f);
    }
    void initGridAndAdapter() override {
        calls.push_back("initGridAndAdapter");
        grid = GridView::create(eng::Size(400, 400));
        addToUILayer(grid);
        setGrid(grid);
    }
    void showGrid() override { calls.push_back("showGrid"); }
    void hideGrid() override { calls.push_back("hideGrid"); }
    // Returns two icons for any category, which is the count the adapter must report.
    std::vector<eng::Node*> loadIconData(const std::string& category) override {
        calls.push_back("loadIconData " + category);
        return {eng::Sprite::create("content/table.png"), eng::Sprite::create("content/table.png")};
    }
    void pageChange(int page) override {
        MakeUpLayer::pageChange(page);
        calls.push_back("pageChange " + std::to_string(page));
    }

    GridView* grid = nullptr;
};

// Supplies a model and leaves the other hooks empty, since its tests only change what bones
// display.
class TestDress final : public DressLayer {
public:
    TestDress() { setItemRootPath("content/makeup"); }
    void initModel() override {
        eng::Armature* model = loadModel("studio/animation/dress/plux_dressup.ExportJson", "plux_dressup");
        addToContentLayer(model);
        setModel(model);
    }
    void replaceModel() override {}
    void initGridAndAdapter() override {}
    void showGrid() override {}
    void hideGrid() override {}
};

// The real asset pack, found as the game finds it.
class ModelLayerTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        CMVisibleRect::setupVisibleRect(640, 960);
        auto* files = eng::FileUtils::getInstance();
        savedRoot = files->getAssetRoot();
        savedPaths = files->getSearchPaths();
        useAssetPack();
        dir = makeTempDir("model");
        ToolManager::getInstance()->clear(true);
        ToolManager::getInstance()->clearToolfnCall();
    }
    // The armature data goes after the engine's own teardown, so no model is still in use when its
    // data is removed.
    void TearDown() override {
        EngineFixture::TearDown();
        eng::ArmatureDataManager::getInstance()->removeAll();
        eng::FileUtils::getInstance()->setAssetRoot(savedRoot);
        eng::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }
    template <class Layer>
    Layer* show(Layer* layer) {
        auto* scene = eng::Scene::create();
        scene->addChild(layer);
        // With a scene already running, the new one takes its place, and the frame lets the switch
        // happen. The first call in a test has nothing to replace and starts the scene directly. A
        // layer shown earlier should not be used after a second call.
        if (eng::Director::getInstance()->getRunningScene()) {
            eng::Director::getInstance()->replaceScene(scene);
            frames(1);
        } else {
            runScene(scene);
        }
        return layer;
    }
    // A pack table with every name replaced as given, written to the test folder.
    std::string tableLike(const std::string& packTable,
                          const std::vector<std::pair<std::string, std::string>>& swaps) {
        std::ifstream in(std::string(GLIM_ASSET_DIR) + "/" + packTable);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        // Swaps are applied in the given order, so a longer name must come before any name it
        // starts with. The search resumes behind the inserted text, so a replacement that contains
        // the old name is not replaced again. The old name must not be empty.
        for (const auto& [from, to] : swaps)
            for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
                s.replace(at, from.size(), to);
        const std::string path = dir + "/tools.csv";
        std::ofstream(path) << s;
        return path;
    }
    // A small spa-like table: two Logic_4 tools on each of three pages.
    std::string threePages() {
        std::string text =
            "tag,defaultImg,selectImg,useImg,page,defaultEffect,beforeEffect,usingEffect,afterEffect,"
            "clickEffect,"
            "logic,particle,boneName,soundLoop,soundClick,dragPoint,responsePoint,actionPoint,targetPath,"
            "brushPath\n";
        for (int page = 1; page <= 3; ++page)
            for (int pos = 1; pos <= 2; ++pos)
                text +=
                    "t" + std::to_string(page) + std::to_string(pos) +
                    ",content/spa/tool/p1_1_d.png,content/spa/tool/p1_1_s.png,content/spa/tool/p1_1_u.png," +
                    std::to_string(page) + ",none,none,none,none,none,Logic_4,,h_model1,,,,,,,\n";
        const std::string path = dir + "/pages.csv";
        std::ofstream(path) << text;
        return path;
    }
    // A swipe over the pager below its tools, between two of its own x positions.
    void swipe(ToolPageControl* pager, float fromX, float toX) {
        down(pager->convertToWorldSpace({fromX, 10}));
        move(pager->convertToWorldSpace({(fromX + toX) / 2, 10}));
        up(pager->convertToWorldSpace({toX, 10}));
    }
    // Looks at the alpha bytes only, at offsets 3, 7, 11 and so on. One nonzero alpha makes the
    // sprite count as painted.
    static bool transparent(const eng::Sprite* s) {
        for (size_t i = 3; i < s->getTexture()->getPixels().size(); i += 4)
            if (s->getTexture()->getPixels()[i]) return false;
        return true;
    }

    std::string dir, savedRoot;
    std::vector<std::string> savedPaths;
};

TEST_F(ModelLayerTest, LayersBuildInTheirOrderAndSpaHearsTheLogicEvents) {
    TestSpa* spa = made<TestSpa>("make.csb");
    ASSERT_NE(spa, nullptr);
    EXPECT_EQ(spa->calls, (std::vector<std::string>{"initModel", "replaceModel", "preHideModel"}));
    // This reference is balanced by the release below, after which only the pool holds the layer,
    // and clearing the pool destroys it. The last event then proves that the layer took its
    // listeners with it, since a leftover one would call into a deleted object.
    spa->retain();
    OperateLogic::sendLogicEvent("logic_done", nullptr, "eye_mask_1");
    EXPECT_EQ(spa->calls.back(), "logicDone eye_mask_1");
    spa->release();
    eng::AutoreleasePool::getInstance()->clear();
    OperateLogic::sendLogicEvent("logic_done", nullptr, "after");  // nobody listens any more

    TestMakeUp* makeup = made<TestMakeUp>("make.csb");
    ASSERT_NE(makeup, nullptr);
    EXPECT_EQ(makeup->calls, (std::vector<std::string>{"initModel", "replaceModel", "initSaveBoneNames",
                                                       "initGridAndAdapter"}));
    // A missing layout must give null and not a half-built layer.
    EXPECT_EQ(made<TestSpa>("no_such_layout.csb"), nullptr);
}

TEST_F(ModelLayerTest, TheSwipeReachesTheScenesPageHookAndClearsThePageItLeft) {
    // Page and position numbers start at 1 here, so the six tools are (1, 1) to (3, 2).
    TestSpa* spa = show(made<TestSpa>("make.csb"));
    ToolPageControl* pager = placeTools(spa, threePages(), 300);
    EXPECT_EQ(std::count_if(spa->calls.begin(), spa->calls.end(),
                            [](const std::string& c) { return c.rfind("toolAdded", 0) == 0; }),
              6);
    frames(1);
    // As the spa does: the pager shows page 2 while the scene records another page.
    pager->setPage(2);
    // The two page numbers differ on purpose. The swipe has to work from the pager's page 2: it
    // ends on page 1 and clears the results of page 2. Working from the recorded 3 would end on
    // page 2 and leave its bubble in place.
    spa->setCurrentPage(3);
    std::vector<eng::Sprite*> bubbles;
    for (long page : {1L, 2L}) {
        auto* b = eng::Sprite::create("content/spa/bubble.png");
        spa->getContentLayer()->addChild(b);
        pager->getTool(page, 1)->getLogic()->addResult(b);
    }
    swipe(pager, 300, 600);  // to the right: the page before
    EXPECT_EQ(spa->calls.back(), "pageChange 1");
    EXPECT_EQ(spa->getCurrentPage(), 1);
    EXPECT_TRUE(pager->getTool(2, 1)->getLogic()->getLogicResults().empty()) << "the page on screen was 2";
    EXPECT_EQ(pager->getTool(1, 1)->getLogic()->getLogicResults().size(), 1u);
}

TEST_F(ModelLayerTest, MakeUpToolClicksOpenAndCloseTheGridAndSwipesHideIt) {
    TestMakeUp* makeup = show(made<TestMakeUp>("make.csb"));
    ToolPageControl* pager = placeTools(makeup, "content/makeup/MakeConfig.csv", 200);
    // Building the layer and loading the tools have already filled the list, so it is emptied to
    // hold only what the clicks cause.
    makeup->calls.clear();
    Tool* lens = pager->getTool(1, 1);   // category "h_eye"
    Tool* plain = pager->getTool(2, 1);  // no category
    ASSERT_EQ(lens->getToolBean().getTargetPath(), "h_eye");

    // Without an adapter the click has nowhere to put the icons and logs that.
    makeup->toolClick(lens);
    EXPECT_TRUE(logged("数据适配器Apdapter未初始化"));
    auto* adapter = new IAPAdapter(makeup->grid, "content/border.png");
    makeup->setAdapter(adapter);
    // The adapter was created with one reference owned by the test. It is given up once the layer
    // has the adapter, and the checks below rely on the layer keeping it alive.
    adapter->release();
    // Clicking the current tool closes the grid, so the current tool is reset first to make the
    // next click an opening one.
    makeup->setCurrentTool(nullptr);
    makeup->toolClick(lens);
    EXPECT_EQ(makeup->getCurrentTool(), lens);
    EXPECT_EQ(adapter->getCount(), 2);
    // A freshly filled grid has the first item chosen, counted from 1.
    EXPECT_EQ(adapter->getChoose(), 1);
    makeup->toolClick(lens);
    EXPECT_EQ(makeup->getCurrentTool(), nullptr);
    makeup->toolClick(lens);
    makeup->toolClick(plain);
    // The five clicks leave show, show, hide, show, hide. The icons are loaded once although the
    // lens tool is clicked four times, so they are kept between openings. A tool without a
    // category closes the grid an open tool left behind.
    EXPECT_EQ(makeup->calls, (std::vector<std::string>{"loadIconData h_eye", "showGrid", "showGrid",
                                                       "hideGrid", "showGrid", "hideGrid"}));
    makeup->calls.clear();
    makeup->setCurrentTool(lens);
    pager->setPage(9);
    swipe(pager, 300, 600);
    // The grid is hidden inside the base class's pageChange, so it comes before the entry the
    // subclass adds. Page 9 swiped to the right gives page 8.
    EXPECT_EQ(makeup->calls, (std::vector<std::string>{"hideGrid", "pageChange 8"}));
    EXPECT_EQ(makeup->getCurrentTool(), nullptr);
}

// Renders the same bones before and after one stroke. The eye shadow picture is the control: it
// must stay clear when only the lips are painted.
TEST_F(ModelLayerTest, TheMakeUpRenderOutIsClearUntilSomethingIsPainted) {
    TestMakeUp* makeup = show(made<TestMakeUp>("make.csb"));
    // The makeup tools on the stock painting logic, as the game's paints derive from it.
    ToolPageControl* pager = placeTools(
        makeup,
        tableLike(
            "content/makeup/MakeConfig.csv",
            {{"MyLogic_4_s_alpha", "Logic_10"}, {"MyLogic_4_s", "Logic_10"}, {"MyLogic_4", "Logic_10"}}),
        200);
    eng::Armature* model = makeup->getModel();
    ASSERT_NE(LogicCanvas::canvasOf(model->getBone("lip_gross")), nullptr);
    const std::vector<std::string> eyeShadow{"eye_shadow_1", "eye_shadow_2"};

    eng::Sprite* look = makeup->saveMakeUpSprite(-5, 265);
    eng::Sprite* shadow = makeup->saveBonesSprite(eyeShadow, -5, 265, false);
    for (eng::Sprite* s : {look, shadow}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), eng::Size(512, 512));
        EXPECT_TRUE(s->isFlippedY());
        EXPECT_EQ(s->getBlendFunc(), eng::BlendFunc::ALPHA_PREMULTIPLIED);
        EXPECT_TRUE(transparent(s));
    }
    // The full makeup picture comes with mipmaps, while the bone picture asked for with false has
    // none.
    EXPECT_TRUE(look->getTexture()->hasMipmaps());
    EXPECT_FALSE(shadow->getTexture()->hasMipmaps());

    // A stroke across the lips with the lip gloss tool (3, 4).
    pager->setPage(3);
    Tool* gloss = pager->getTool(3, 4);
    ScribbleArmatureNode* lips = LogicCanvas::canvasOf(model->getBone("lip_gross"));
    const eng::Size size = lips->getContentSize();
    down(gloss->convertToWorldSpace({gloss->getContentSize().width / 2, gloss->getContentSize().height / 2}));
    // The stroke runs along the middle of the canvas from a quarter to three quarters of its
    // width, so it passes over the centre of the lips.
    move(lips->convertToWorldSpace({size.width * 0.25f, size.height / 2}));
    move(lips->convertToWorldSpace({size.width * 0.75f, size.height / 2}));
    up(lips->convertToWorldSpace({size.width * 0.75f, size.height / 2}));

    look = makeup->saveMakeUpSprite(-5, 265);
    ASSERT_FALSE(transparent(look));
    EXPECT_TRUE(transparent(makeup->saveBonesSprite(eyeShadow, -5, 265, false)));
    // The paint lands where the model's own space puts the lips, its origin at (251, 265):
    // the lip bone stands 120 below it.
    const auto& px = look->getTexture()->getPixels();
    // The texture may store its rows from either end, so the row is chosen by the flag. For (251,
    // 145) that is row 145 when stored bottom up, or 511 - 145 = 366 otherwise, where the alpha
    // byte is at (366 * 512 + 251) * 4 + 3 = 750575.
    const bool bottomUp = look->getTexture()->isFlippedStorage();
    auto alphaAt = [&](int x, int yFromBottom) {
        const int row = bottomUp ? yFromBottom : 511 - yFromBottom;
        return px[(static_cast<size_t>(row) * 512 + static_cast<size_t>(x)) * 4 + 3];
    };
    EXPECT_GT(alphaAt(251, 145), 0);
    // A point well above the lips stays clear, so the paint covers its place and not the whole
    // picture.
    EXPECT_EQ(alphaAt(251, 400), 0);
}

TEST_F(ModelLayerTest, BoneOperationsOfTheSpa) {
    TestSpa* spa = show(made<TestSpa>("make.csb"));
    eng::Armature* model = spa->getModel();
    spa->changeBoneSkin("h_eye_2", "content/makeup/h_eye/2.png");
    auto* eye = dynamic_cast<eng::Sprite*>(model->getBone("h_eye_2")->getDisplayRenderNode());
    ASSERT_NE(eye, nullptr);
    EXPECT_NE(eye->getTexture()->getPath().find("h_eye/2.png"), std::string::npos);

    spa->hideBone("cream");
    EXPECT_FALSE(spa->isBoneShow("cream"));
    spa->showBone("cream");
    EXPECT_TRUE(spa->isBoneShow("cream"));
    // An unknown bone counts as shown, while a bone whose display index is -1 counts as hidden.
    EXPECT_TRUE(spa->isBoneShow("no_such_bone"));
    model->getBone("cream")->changeDisplayWithIndex(-1);
    EXPECT_FALSE(spa->isBoneShow("cream"));

    // A plain display fades out and in, entered only for the fade.
    eng::Node* drop = model->getBone("water_drop")->getDisplayRenderNode();
    spa->fadeBoneSkinOut("water_drop", 1.0f);
    seconds(1.1);
    // The wait is slightly longer than the fade, so the node has reached opacity 0 and been taken
    // out of its running state again.
    EXPECT_EQ(drop->getOpacity(), 0);
    EXPECT_FALSE(drop->isRunning());
    spa->fadeBoneSkinOut("water_drop", 1.0f);  // not shown: nothing to fade
    // A fade out that ran anyway would leave an action queued on a node that is already invisible.
    EXPECT_EQ(drop->getNumberOfRunningActions(), 0u);
    spa->fadeBoneSkinIn("water_drop", 0.5f);
    seconds(0.6);
    EXPECT_EQ(drop->getOpacity(), 255);

    // A painting canvas fades, darkens and is clear afterwards.
    ScribbleArmatureNode* canvas = LogicCanvas::canvasOnBone(
        model, "facial_scrub", "content/spa/wash_target.png", "content/spa/wash_brush.png", true);
    ASSERT_NE(canvas, nullptr);
    // paint takes a world point, so the centre of the canvas is converted first.
    canvas->paint(canvas->convertToWorldSpace(
        {canvas->getContentSize().width / 2, canvas->getContentSize().height / 2}));
    spa->fadeBoneSkinOut("facial_scrub", 0.5f);
    seconds(0.6);
    eng::Image* img = canvas->getCanvas()->newImage();
    bool clear = true;
    // Every alpha byte has to be zero: one remaining painted pixel turns the flag false for good.
    for (size_t i = 3; i < img->getDataLen(); i += 4) clear = clear && img->getData()[i] == 0;
    img->release();
    EXPECT_TRUE(clear);
    // The fade lowers the opacity of the canvas's sprite. It must be back at 255, or later strokes
    // would be invisible.
    EXPECT_EQ(canvas->getCanvas()->getSprite()->getOpacity(), 255);

    // Without a model every operation says so.
    TestSpa* bare = new TestSpa();
    bare->withModel = false;
    ASSERT_TRUE(bare->initWithCSBFile("make.csb"));
    logLines.clear();
    bare->changeBoneSkin("a", "b.png");
    bare->hideBone("a");
    EXPECT_TRUE(bare->isBoneShow("a"));
    // The three calls each log the message once. isBoneShow still answers true when there is no
    // model to ask.
    EXPECT_EQ(countLogged("模特未初始化..."), 3);
    bare->release();
}

TEST_F(ModelLayerTest, ItemsAndScaledPicturesOnTheModels) {
    TestMakeUp* makeup = show(made<TestMakeUp>("make.csb"));
    eng::Bone* headwear = makeup->getModel()->getBone("headwear_1");
    ASSERT_EQ(headwear->getDisplayRenderNode(), nullptr);
    // The bone starts without a display, so putting the picture on it is not enough: the display
    // index has to move from -1 to 0 as well. Item 3 ends up as headwear/3_1.png.
    EXPECT_TRUE(makeup->changeClothes("headwear", 3));
    auto* worn = dynamic_cast<eng::Sprite*>(headwear->getDisplayRenderNode());
    ASSERT_NE(worn, nullptr) << "display 0 is forced";
    EXPECT_NE(worn->getTexture()->getPath().find("headwear/3_1.png"), std::string::npos);
    // The result tells whether the category matches a bone, not whether the item exists. Item 99
    // has no picture, so the bone is emptied and the call still returns true.
    EXPECT_TRUE(makeup->changeClothes("headwear", 99));
    EXPECT_EQ(headwear->getDisplayRenderNode(), nullptr);
    EXPECT_FALSE(makeup->changeClothes("no_such_category", 1));

    TestDress* dress = show(made<TestDress>("dress.csb"));
    eng::Bone* gown = dress->getModel()->getBone("dress_1");
    // The last argument decides what a missing picture does: false keeps the gown already worn,
    // true takes it off.
    dress->changeClothes("dress", 99, false);
    EXPECT_NE(gown->getDisplayRenderNode(), nullptr) << "kept without hideMissing";
    dress->changeClothes("dress", 99, true);
    EXPECT_EQ(gown->getDisplayRenderNode(), nullptr);
    // Starts from the emptied bone, so this also shows that a hidden part comes back when an
    // existing item is chosen.
    dress->changeClothes("dress", 2, true);
    ASSERT_NE(gown->getDisplayRenderNode(), nullptr);
    EXPECT_NE(
        static_cast<eng::Sprite*>(gown->getDisplayRenderNode())->getTexture()->getPath().find("dress/2"),
        std::string::npos);

    // A picture on a bone at a scale keeps its centre on the bone: the "make" bone rests at (0, 340).
    auto* picture = eng::Sprite::create("content/table.png");
    dress->changeSkinWithScale("make", picture, 0.281f);
    eng::Bone* make = dress->getModel()->getBone("make");
    EXPECT_EQ(make->getDisplayRenderNode(), picture);
    EXPECT_FLOAT_EQ(picture->getScale(), 0.281f);
    // Scaling by 0.281 alone would pull the centre from 340 down to 95.54. The offset 340 * 0.719
    // = 244.46 makes up the difference, so the sum is 340 again. The same rule gives 0 for x, as
    // the bone rests at x 0.
    EXPECT_FLOAT_EQ(picture->getPositionY(), 340 * (1 - 0.281f));
    const eng::Rect box = make->getDisplayBoundingBox();
    EXPECT_NEAR(box.getMidX(), 0, 0.5);
    EXPECT_NEAR(box.getMidY(), 340, 0.5);
    EXPECT_NEAR(box.size.width, picture->getContentSize().width * 0.281f, 0.5);
}

}  // namespace

/*
 * Loads real asset files into a running engine scene and checks that they play or respond without
 * logging anything. The fixture points the file utilities at the asset folder for each test and
 * puts the earlier root and search paths back afterwards. One test gathers the layout names from
 * disk and plays each timeline of each layout to its end. The other opens a fixed list of dialogs,
 * taps one button per pass and checks which callback ran. Both empty the captured log at the start
 * of a pass, so a logged line is charged to the layout or dialog that caused it.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "layer/StudioLayer.h"
#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "pop/PopDialog.h"
#include "screen/CMVisibleRect.h"
#include "support/EngineFixture.h"
#include "ui/Timeline.h"

namespace fs = std::filesystem;
using namespace eng;
using namespace studio;

namespace {

// The generated asset folder: $GLIM_ASSET_DIR, else the build tree's assets/ beside tests/.
fs::path assetDir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("GLIM_ASSET_DIR"); env && *env) return env;
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing. A binary at
    // build/tests/run gives build/assets: one parent_path drops the file name, the second drops
    // tests.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path().parent_path() / "assets";
}

// Every layout document under the folder, as the game names it: bare for studio/ui (found
// through the search paths), from the asset root otherwise.
std::vector<std::string> layoutsUnder(const fs::path& root, const std::string& folder, bool bare) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder yields an empty list, so one of the two layout folders may be absent.
    if (!fs::is_directory(root / folder, ec)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".csb" && ext != ".json") continue;
        // With bare set, studio/ui/a/b.csb becomes a/b.csb; without it, the studio/ui/ prefix
        // stays.
        fs::path rel = fs::relative(entry.path(), bare ? root / folder : root);
        names.push_back(rel.generic_string());
    }
    // Directory iteration order is unspecified; sorting keeps the run order the same everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

class RegistryTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        CMVisibleRect::setupVisibleRect(640, 960);
        auto* files = FileUtils::getInstance();
        // Both values must be read before the setters below replace them, since TearDown restores
        // from these copies.
        savedRoot = files->getAssetRoot();
        savedPaths = files->getSearchPaths();
        root = assetDir();
        files->setAssetRoot(root.string());
        files->setSearchPaths({"content/", "studio/ui/"});
    }
    void TearDown() override {
        FileUtils::getInstance()->setAssetRoot(savedRoot);
        FileUtils::getInstance()->setSearchPaths(savedPaths);
        EngineFixture::TearDown();
    }

    fs::path root;
    std::string savedRoot;
    std::vector<std::string> savedPaths;
};

TEST_F(RegistryTest, EveryLayoutOfThePackLoadsAndPlaysWithoutAnErrorLine) {
    std::vector<std::string> layouts = layoutsUnder(root, "studio/ui", true);
    for (const std::string& name : layoutsUnder(root, "studio/rewardui", false)) layouts.push_back(name);
    // Without this check an empty folder would skip the loop and pass.
    ASSERT_FALSE(layouts.empty()) << "no layouts under " << root << "/studio/ui or studio/rewardui";

    auto* scene = Scene::create();
    runScene(scene);
    for (const std::string& name : layouts) {
        SCOPED_TRACE(name);
        logLines.clear();
        StudioLayer* layer = StudioLayer::createWithCSBFile(name);
        // ASSERT leaves the whole test, so later layouts go unchecked after a null; the log check
        // below is an EXPECT and lets the loop go on.
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
        frames(1);
        ui::Timeline* timeline = layer->getTimeline();
        ASSERT_NE(timeline, nullptr);
        for (const std::string& animation : timeline->getAnimationNames()) {
            layer->playTimeline(animation, false);
            // Runs one 60 Hz frame past the end, so a 0.5 s animation gets about 0.517 s and its
            // last key is not missed through rounding.
            seconds(timeline->getDuration(animation) + 1.0 / 60);
        }
        std::string lines;
        for (const std::string& l : logLines) lines += "\n  " + l;
        EXPECT_TRUE(logLines.empty()) << lines;
        // Removed before the next pass so that layouts don't pile up in the shared scene.
        layer->removeFromParent();
    }
}

TEST_F(RegistryTest, EveryDialogOfThePackAnswersBothButtonsForEachOfItsTexts) {
    struct Case {
        const char* layout;
        const char* key;
    };
    const Case cases[] = {{"popup_home.csb", "text1"},
                          {"popup_home.csb", "text2"},
                          {"popup_reward.csb", "reward_text4"},
                          {"popup_minigame1.csb", "text1"},
                          {"popup_minigame1.csb", "text2"}};
    auto* scene = Scene::create();
    runScene(scene);
    for (const Case& c : cases) {
        for (const char* button : {PopDialog::kConfirmButton, PopDialog::kOtherButton}) {
            SCOPED_TRACE(std::string(c.layout) + " " + c.key + " " + button);
            logLines.clear();
            // Both callbacks write here by reference. It starts empty in each pass, so a tap that
            // triggers neither callback fails the comparison below.
            std::string answered;
            PopDialog::showInNode(
                scene, c.key, [&] { answered = PopDialog::kConfirmButton; }, nullptr,
                [&] { answered = PopDialog::kOtherButton; }, c.layout);
            frames(1);
            PopDialog* dialog = PopDialog::getCurrent();
            ASSERT_NE(dialog, nullptr);
            Node* text = dialog->getLayoutRoot()->findDescendantByName(c.key);
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->isVisible());
            Node* target = dialog->getLayoutRoot()->findDescendantByName(button);
            ASSERT_NE(target, nullptr);
            Size size = target->getContentSize();
            // Half the content size is the button's centre in its own space, (100, 40) for a 200
            // by 80 button; the tap needs it in world space.
            tap(target->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
            EXPECT_EQ(answered, button);
            EXPECT_FALSE(PopDialog::isShowing());
            // The message is built only on failure, but front() on an empty vector is undefined,
            // hence the guard.
            EXPECT_TRUE(logLines.empty()) << (logLines.empty() ? "" : logLines.front());
            PopDialog::clearDialog();
        }
    }
}

}  // namespace

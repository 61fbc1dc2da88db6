/*
 * Drives the pop-up dialog through real taps on a small layout written to disk for each test. The
 * dialog in use is reached through static calls, so its state outlives a test unless it is
 * cleared. The tests follow that state through opening, answering, closing and reopening,
 * including from inside a button's own action. They also compare it with the dialogs actually
 * present in the scene and with what the nodes underneath receive.
 */
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "node/Scene.h"
#include "platform/FileUtils.h"
#include "pop/PopDialog.h"
#include "pop/PopLayer.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"

using namespace eng;
using namespace studio;

namespace {

// The board lies at the origin with anchor (0, 0) and fills the canvas, so the positions of its
// children are also the points to tap. The three text pictures share one place, which is why only
// the one that the key names may be visible.
const char* kPopup = R"({
  "format": "glimmerholt-layout", "version": 1,
  "root": { "name": "popup", "kind": "panel", "size": [640, 960], "children": [
    { "name": "board", "kind": "node", "position": [0, 0], "anchor": [0, 0], "size": [640, 960], "children": [
      { "name": "title", "kind": "image", "position": [320, 700], "size": [300, 60] },
      { "name": "text1", "kind": "image", "position": [320, 500], "size": [300, 100] },
      { "name": "text2", "kind": "image", "position": [320, 500], "size": [300, 100] },
      { "name": "reward_text4", "kind": "image", "position": [320, 500], "size": [300, 100] },
      { "name": "popup_btn_ok", "kind": "button", "position": [200, 300], "size": [100, 60] },
      { "name": "popup_btn_no", "kind": "button", "position": [440, 300], "size": [100, 60] } ] } ] }
})";

// The first two are the positions of the buttons in the layout, and the last lies outside both.
const Vec2 kOk(200, 300), kNo(440, 300), kEmpty(50, 50);

// Restores two things that live outside the fixture: the file search paths and the current dialog.
class PopDialogTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* files = FileUtils::getInstance();
        savedPaths = files->getSearchPaths();
        // The test name and process id keep test processes running at the same time out of each
        // other's files. Anything left under the same name is removed before use.
        dir =
            std::filesystem::temp_directory_path() /
            ("glim-popdialog-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Lets the layout be found by its bare name, which is how the tests ask for it.
        files->addSearchPath(dir.string() + "/");
        std::ofstream(dir / "popup.csb") << kPopup;
        scene = Scene::create();
        runScene(scene);
    }
    void TearDown() override {
        // Comes first, while the scene that holds the dialog still exists; the base teardown has
        // to stay last.
        PopDialog::clearDialog();
        FileUtils::getInstance()->setSearchPaths(savedPaths);
        std::filesystem::remove_all(dir);
        EngineFixture::TearDown();
    }
    // Runs one frame after the request, so the dialog is in place before a test looks at it or
    // taps.
    void show(const std::string& key, std::function<void()> confirm = {}, std::function<void()> other = {}) {
        PopDialog::showInNode(scene, key, std::move(confirm), nullptr, std::move(other), "popup.csb");
        frames(1);
    }
    // Counts the scene's direct children by type, independently of isShowing, so a dialog that is
    // marked closed but still attached would be noticed.
    int dialogsInScene() const {
        int n = 0;
        for (Node* child : scene->getChildren()) n += dynamic_cast<PopDialog*>(child) ? 1 : 0;
        return n;
    }
    // Gives null when no dialog is open, so callers assert on the result before using it.
    Node* picture(const std::string& name) const {
        PopDialog* dialog = PopDialog::getCurrent();
        return dialog ? dialog->getLayoutRoot()->findDescendantByName(name) : nullptr;
    }

    std::filesystem::path dir;
    std::vector<std::string> savedPaths;
    Scene* scene = nullptr;
};

TEST_F(PopDialogTest, TheKeyShowsItsPictureAndHidesTheOtherTexts) {
    const std::vector<std::string> texts = {"text1", "text2", "reward_text4"};
    for (const std::string& key : texts) {
        SCOPED_TRACE(key);
        show(key);
        for (const std::string& name : texts) {
            ASSERT_NE(picture(name), nullptr);
            EXPECT_EQ(picture(name)->isVisible(), name == key) << name;
        }
        EXPECT_TRUE(picture("title")->isVisible()) << "not a text picture";
        // Has to happen before the next key, because a request is ignored while a dialog is open.
        PopDialog::clearDialog();
        frames(1);
    }
}

// Covers a button with an action and one without; both have to close the dialog. A tap beside the
// buttons must leave it open, and a second tap in the same place must not run the action again.
TEST_F(PopDialogTest, EachButtonRunsItsActionAndCloses) {
    struct Case {
        const char* what;
        Vec2 at;
        bool withOther;
        int confirms, others;
    };
    for (const Case& c : {Case{"yes", kOk, true, 1, 0}, Case{"no", kNo, true, 0, 1},
                          Case{"no without action", kNo, false, 0, 0}}) {
        SCOPED_TRACE(c.what);
        int confirms = 0, others = 0;
        std::function<void()> other;
        // Otherwise the function stays empty, and the dialog has to close without calling it.
        if (c.withOther) other = [&] { ++others; };
        show(
            "text1", [&] { ++confirms; }, other);
        ASSERT_TRUE(PopDialog::isShowing());
        tap(kEmpty);
        EXPECT_EQ(confirms + others, 0) << "only the buttons answer";
        tap(c.at);
        EXPECT_EQ(confirms, c.confirms);
        EXPECT_EQ(others, c.others);
        EXPECT_FALSE(PopDialog::isShowing());
        EXPECT_EQ(dialogsInScene(), 0);
        tap(c.at);
        EXPECT_EQ(confirms + others, c.confirms + c.others) << "a closed dialog answers no more";
    }
}

// The dialog is cleared while its own button is still running the action, so neither the closing
// nor the callback may depend on the dialog afterwards. The clearing has to take effect at once,
// or the new request would be ignored as a second dialog.
TEST_F(PopDialogTest, ItsOwnYesActionMayClearItAndOpenAnother) {
    int routes = 0;
    show("text1", [&] {
        // A route's first step clears dialogs; this one then asks again.
        PopDialog::clearDialog();
        // The second call finds nothing open and has to be harmless.
        PopDialog::clearDialog();
        ++routes;
        // Called directly and not through show, which would run a frame inside the touch callback.
        PopDialog::showInNode(scene, "text2", {}, nullptr, {}, "popup.csb");
    });
    tap(kOk);
    frames(2);  // the first dialog is released here; its memory must not be touched again
    EXPECT_EQ(routes, 1);
    ASSERT_TRUE(PopDialog::isShowing());
    EXPECT_EQ(dialogsInScene(), 1);
    EXPECT_TRUE(picture("text2")->isVisible());
    tap(kOk);
    EXPECT_FALSE(PopDialog::isShowing());
}

// The second request is dropped, not queued: after the first dialog closes, its action has still
// not run. A fresh request is then accepted.
TEST_F(PopDialogTest, ASecondDialogWhileOneIsOpenIsIgnored) {
    int first = 0, second = 0;
    show("text1", [&] { ++first; });
    show("text2", [&] { ++second; });
    EXPECT_EQ(dialogsInScene(), 1);
    EXPECT_TRUE(picture("text1")->isVisible());
    tap(kOk);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    show("text2", [&] { ++second; });
    tap(kOk);
    EXPECT_EQ(second, 1) << "once closed, the next one shows";
}

// A failed load is logged once and must not leave the dialog marked as open, or the valid request
// that follows would be ignored.
TEST_F(PopDialogTest, AMissingLayoutShowsNothingAndBlocksNothing) {
    PopDialog::showInNode(scene, "text1", {}, nullptr, {}, "no_such_popup.csb");
    EXPECT_FALSE(PopDialog::isShowing());
    EXPECT_EQ(countLogged("no_such_popup.csb"), 1);
    show("text1");
    EXPECT_TRUE(PopDialog::isShowing());
}

// The button beneath fills the canvas and counts touches that begin, so any touch the dialog lets
// through shows up in the count. It stays at 0 while the dialog is open, and reaches 1 only after
// clearing.
TEST_F(PopDialogTest, ItAnswersAboveTheScreenLockAndSwallowsWhatItsButtonsLeave) {
    int beneath = 0;
    auto* under = ui::Button::create();
    under->setContentSize(Size(640, 960));
    under->setPosition(Vec2(320, 480));
    under->addTouchEventListener([&](Ref*, ui::Widget::TouchEventType t) {
        if (t == ui::Widget::TouchEventType::BEGAN) ++beneath;
    });
    scene->addChild(under);
    show("text1");
    tap(kEmpty);
    EXPECT_EQ(beneath, 0);
    PopDialog::clearDialog();
    tap(kEmpty);
    EXPECT_EQ(beneath, 1) << "the touch reaches the button once the dialog is gone";

    auto* lock = PopLayer::create(Color4B(0, 0, 0, 0));
    // No int is larger than INT_MAX, so the dialog can't get above the lock by a higher order
    // value, yet its button has to receive the tap.
    scene->addChild(lock, INT_MAX, 110101);
    int confirms = 0;
    show("text1", [&] { ++confirms; });
    tap(kOk);
    EXPECT_EQ(confirms, 1);
    // Still 1 from the earlier tap: the touch that answered the dialog didn't reach the button
    // beneath.
    EXPECT_EQ(beneath, 1);
}

}  // namespace

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/AdsManager.h"
#include "bridge/Analytics.h"
#include "bridge/FileUtility.h"
#include "bridge/KVRInternalLibManager.h"
#include "bridge/KVRMoreGameButton.h"
#include "bridge/RuntimePermissionManager.h"
#include "node/Scene.h"
#include "render/Image.h"
#include "support/EngineFixture.h"

// The desktop bridge lives in the host library, which the studio tests do not link.
#include "../../host/desktop/DesktopBridge.cpp"

using namespace studio;
namespace fs = std::filesystem;

namespace {

class BridgeTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string pattern = (fs::temp_directory_path() / "bridge-test-XXXXXX").string();
        // mkdtemp writes the real folder name over the six X's in the string's own buffer, so
        // pattern holds the created path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        data = root + "/data";
        fs::create_directories(data);
        install(false, false);
    }
    void TearDown() override {
        // HostBridge was given a raw pointer, while the bridge itself dies with the fixture's
        // members after TearDown. Unregistering here keeps that pointer from outliving its object.
        HostBridge::install(nullptr);
        // The manager is shared between tests, and the lambdas set on it capture locals of a test
        // body that has already returned.
        RuntimePermissionManager::getInstance()->onPermissionGrantedResult = nullptr;
        EngineFixture::TearDown();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Replaces any bridge installed earlier. The assignment destroys the old one while it is still
    // registered and the next line registers the new one, so no bridge call may be put between the
    // two.
    void install(bool denyPermissions, bool albumFail) {
        host::DesktopBridge::Options o;
        // The trailing slash is deliberate: the storage path test expects the same folder back
        // without it.
        o.dataDir = data + "/";
        o.albumDir = data + "/album";
        o.outboxDir = data + "/outbox";
        o.analyticsFile = data + "/analytics.jsonl";
        o.denyPermissions = denyPermissions;
        o.albumFail = albumFail;
        bridge = std::make_unique<host::DesktopBridge>(o);
        HostBridge::install(bridge.get());
    }
    std::vector<nlohmann::json> traced(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& l : traceLines) {
            // With exceptions turned off, a line that is not JSON gives a discarded value, which
            // is not an object and is passed over.
            auto j = nlohmann::json::parse(l, nullptr, false);
            if (j.is_object() && j.value("kind", "") == kind) out.push_back(j);
        }
        return out;
    }
    // A picture whose every pixel differs, opaque (albums keep no alpha).
    static eng::Image* pattern(int w, int h) {
        std::vector<uint8_t> px;
        // The casts wrap at 256. Pixel 1 is (7, 254, 4) and pixel 37 is (3, 218, 112), as 37 * 7 =
        // 259. Colours are distinct for the first 256 pixels; pixel 256 has the colour of pixel 0
        // again, (0, 255, 1).
        for (int i = 0; i < w * h; ++i)
            px.insert(px.end(), {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3 + 1), 255});
        // The caller owns the returned image and has to release it once.
        auto* img = new eng::Image();
        img->initWithRawData(px.data(), w, h);
        return img;
    }
    // Gives sorted paths relative to dir, because directory order is unspecified. Empty folders do
    // not show up, and a missing dir gives an empty list, since the error code overload yields an
    // end iterator instead of throwing.
    static std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string root, data;
    std::unique_ptr<host::DesktopBridge> bridge;
};

TEST_F(BridgeTest, AlbumSaveWritesPngsUnderBridgeNamesOnALaterFrame) {
    eng::Image* img = pattern(7, 5);
    std::vector<bool> results;
    KVRInternalLibManager::saveToAlbum(
        img, [&](bool ok) { results.push_back(ok); }, "Glimmerholt");
    KVRInternalLibManager::saveToAlbum(
        img, [&](bool ok) { results.push_back(ok); }, "../../My Album");
    EXPECT_TRUE(results.empty()) << "a result must wait for a later frame";
    frames(1);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    frames(2);
    EXPECT_EQ(results.size(), 2u) << "exactly one result a save";

    // The hostile album name stays a folder of the album; nothing lands anywhere else.
    EXPECT_EQ(filesIn(data), (std::vector<std::string>{"album/Glimmerholt/Glimmerholt_0001.png",
                                                       "album/MyAlbum/MyAlbum_0001.png"}));
    // PNG is lossless, so size and pixels must come back exactly as pattern() made them.
    eng::Image back;
    ASSERT_TRUE(back.initWithImageFile(data + "/album/Glimmerholt/Glimmerholt_0001.png"));
    ASSERT_EQ(back.getWidth(), 7);
    ASSERT_EQ(back.getHeight(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(back.getPixel(x, y), img->getPixel(x, y)) << x << "," << y;

    // A null callback is allowed. The file is looked for without stepping a frame: the picture is
    // written during the call and just the result is deferred. Numbering goes on from the picture
    // already in that folder.
    KVRInternalLibManager::saveToAlbum(img, nullptr, "Glimmerholt");
    EXPECT_TRUE(fs::exists(data + "/album/Glimmerholt/Glimmerholt_0002.png"));
    img->release();

    // Three saves were made and the second went to the other album, so the second Glimmerholt
    // picture is lines[2].
    auto lines = traced("album");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["album"], "Glimmerholt");
    EXPECT_EQ(lines[0]["file"], "Glimmerholt_0001.png");
    EXPECT_EQ(lines[0]["w"], 7);
    EXPECT_EQ(lines[0]["h"], 5);
    EXPECT_EQ(lines[0]["ok"], true);
    EXPECT_EQ(lines[2]["file"], "Glimmerholt_0002.png");
}

TEST_F(BridgeTest, AlbumFailureReportsFalseAndTheGameAlerts) {
    // Swaps in a bridge whose album saves fail. Permissions are still granted.
    install(false, true);
    eng::Image* img = pattern(4, 4);
    int calls = 0;
    KVRInternalLibManager::saveToAlbum(
        img,
        [&](bool ok) {
            ++calls;
            // As the game answers a save.
            KVRInternalLibManager::popAlertDialog(ok ? "Save Successfully!" : "Save Failed!");
        },
        "Glimmerholt");
    img->release();
    // Two frames, so that a result delivered twice would show up in calls.
    frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(filesIn(data).empty());
    auto album = traced("album");
    ASSERT_EQ(album.size(), 1u);
    EXPECT_EQ(album[0]["ok"], false);
    // A failed save is still traced, with an empty file name.
    EXPECT_EQ(album[0]["file"], "");
    auto alerts = traced("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["text"], "Save Failed!");
    EXPECT_TRUE(logged("alert: Save Failed!"));
}

// Wraps s in single quotes for the shell. A quote inside closes the string, adds an escaped quote
// and opens it again, so it's becomes 'it'\''s'. The subject, the HTML body and the paths then
// reach the script as one argument apiece.
std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST_F(BridgeTest, MailIsAStandardMessageWithThePictureAttached) {
    if (std::system("python3 -c 'import email' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const std::string picture = FileUtility::getStoragePath() + "/Glimmerholt.png";
    eng::Image* img = pattern(64, 48);  // big enough for many base64 lines
    ASSERT_TRUE(img->saveToFile(picture, true));
    img->release();
    // Non-ASCII, long enough to fold, and trying to smuggle in a header.
    const std::string subject = "Ma robe préférée — regarde ça! Une très belle tenue pour le bal du château";
    const std::string body = "<html><body>Voilà ma tenue: <b>été</b></body></html>";
    KVRInternalLibManager::sendEmailAndFilePic(subject + "\r\nBcc: x@example.com", body, picture);

    auto mail = traced("mail");
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0]["attachment"], picture);
    const std::string file = mail[0]["file"];
    ASSERT_EQ(file, "message_0001.eml");
    const std::string eml = data + "/outbox/" + file;
    const std::string script = (fs::path(GLIM_SOURCE_DIR) / "tests" / "studio" / "check_eml.py").string();
    const std::string cmd = "python3 " + shellQuoted(script) + " " + shellQuoted(eml) + " " +
                            shellQuoted(subject + "  Bcc: x@example.com") + " " + shellQuoted(picture) + " " +
                            shellQuoted(body);
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::ifstream in(eml, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(raw.find("\nBcc:"), std::string::npos) << "a header smuggled through the subject";
}

TEST_F(BridgeTest, MailWithoutItsAttachmentWritesNothing) {
    KVRInternalLibManager::sendEmailAndFilePic("Look", "text", data + "/missing.png");
    // Passes when the outbox was not created at all, and also when it exists but is empty.
    EXPECT_FALSE(fs::exists(data + "/outbox") && !fs::is_empty(data + "/outbox"));
    EXPECT_EQ(countLogged("cannot be read; no message written"), 1);
    auto mail = traced("mail");
    ASSERT_EQ(mail.size(), 1u);
    // The attempt is traced even though no message came of it.
    EXPECT_EQ(mail[0]["file"], "");
}

TEST_F(BridgeTest, PermissionResultsReachTheCallbackInForce) {
    struct Case {
        bool deny;
        int code;
        bool granted;
    };
    for (const Case& c : {Case{false, 1, true}, Case{true, 2, false}, Case{false, 77, true}}) {
        SCOPED_TRACE(c.code);
        traceLines.clear();
        install(c.deny, false);
        auto* perms = RuntimePermissionManager::getInstance();
        std::vector<std::pair<int, bool>> older, newer;
        perms->onPermissionGrantedResult = [&](int code, bool g) { older.emplace_back(code, g); };
        perms->requestRuntimePermissions(c.code, 0x800000);
        // A scene that leaves before the answer: the callback set last gets it, foreign code or not.
        perms->onPermissionGrantedResult = [&](int code, bool g) { newer.emplace_back(code, g); };
        EXPECT_TRUE(newer.empty());
        frames(1);
        EXPECT_TRUE(older.empty());
        EXPECT_EQ(newer, (std::vector<std::pair<int, bool>>{{c.code, c.granted}}));
        auto lines = traced("permission");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["code"], c.code);
        EXPECT_EQ(lines[0]["mask"], 0x800000);
        EXPECT_EQ(lines[0]["granted"], c.granted);
    }
}

TEST_F(BridgeTest, EveryCallIsTracedWithItsFields) {
    const std::string picture = data + "/p.png";
    eng::Image* img = pattern(3, 2);
    img->saveToFile(picture, true);
    RuntimePermissionManager::getInstance()->onPermissionGrantedResult = [](int, bool) {};

    Analytics::sendEvent("spa", "enter");
    Analytics::sendScreenEvent("quellan_core_spa");
    Analytics::endSession();
    AdsManager::preloadAllAds();
    AdsManager::setVisiable(kTypeBannerAds, true);
    KVRInternalLibManager::popAlertDialog("Hello");
    KVRInternalLibManager::saveToAlbum(img, nullptr, "Glimmerholt");
    KVRInternalLibManager::sendEmailAndFilePic("Look", "text", picture);
    RuntimePermissionManager::getInstance()->requestRuntimePermissions(1, 0x800000);
    img->release();
    frames(1);

    // kind, then the fields each of its lines carries besides t, frame and kind.
    const std::vector<std::pair<std::string, std::vector<std::set<std::string>>>> expected = {
        {"analytics", {{"op", "name", "value"}, {"op", "name"}, {"op"}}},
        {"ads", {{"op"}, {"op", "visible"}}},
        {"alert", {{"text"}}},
        {"album", {{"album", "file", "w", "h", "ok"}}},
        {"mail", {{"subject", "file", "attachment"}}},
        {"permission", {{"code", "mask", "granted"}}},
    };
    for (const auto& [kind, shapes] : expected) {
        auto lines = traced(kind);
        ASSERT_EQ(lines.size(), shapes.size()) << kind;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::set<std::string> keys;
            for (auto& [k, v] : lines[i].items())
                if (k != "t" && k != "frame" && k != "kind") keys.insert(k);
            EXPECT_EQ(keys, shapes[i]) << lines[i].dump();
            EXPECT_TRUE(lines[i]["t"].is_number() && lines[i]["frame"].is_number_integer())
                << lines[i].dump();
        }
    }
    EXPECT_EQ(traced("analytics")[0]["op"], "event");
    EXPECT_EQ(traced("analytics")[2]["op"], "end");
    EXPECT_EQ(traced("ads")[1]["visible"], true);

    // The analytics log holds the same calls, one JSON line each.
    std::ifstream in(data + "/analytics.jsonl");
    std::vector<nlohmann::json> logged;
    for (std::string l; std::getline(in, l);) logged.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0]["op"], "event");
    EXPECT_EQ(logged[0]["name"], "spa");
    EXPECT_EQ(logged[0]["value"], "enter");
    EXPECT_EQ(logged[1]["name"], "quellan_core_spa");
    EXPECT_EQ(logged[2]["op"], "end");
}

TEST_F(BridgeTest, StoragePathIsTheDataFolderWithoutTrailingSlash) {
    EXPECT_EQ(FileUtility::getStoragePath(), data);
}

TEST_F(BridgeTest, PictureCountIsHowManyThereAreNotTheHighestNumber) {
    const std::string folder = root + "/icon";
    fs::create_directories(folder + "/sub");
    for (int i : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
        std::ofstream(folder + "/" + std::to_string(i) + ".png") << "x";
    std::ofstream(folder + "/notes.txt") << "x";
    EXPECT_EQ(FileUtility::getImgFileCount(folder), 11);
    EXPECT_EQ(FileUtility::getImgFileCount(root + "/nowhere"), 0);
}

TEST_F(BridgeTest, MoreGamesButtonTakesTapsOnItself) {
    auto* scene = eng::Scene::create();
    runScene(scene);
    int clicks = 0;
    auto* button = KVRMoreGameButton::create(false);
    ASSERT_NE(button, nullptr);
    button->setClickCall([&] { ++clicks; });
    // showButton also attaches the button to the scene, as the parent check below confirms; the
    // test does not call addChild.
    button->showButton(scene, false);
    button->setPosition(100, 800);
    EXPECT_EQ(button->getParent(), scene);
    frames(1);
    tap({100, 800});
    EXPECT_EQ(clicks, 1);
    // A tap elsewhere leaves the count at 1, and so does a tap on the old spot once the button is
    // hidden.
    tap({300, 300});
    EXPECT_EQ(clicks, 1);
    button->setVisible(false);
    tap({100, 800});
    EXPECT_EQ(clicks, 1);
}

}  // namespace

// Invariants over the pack's armature exports and particle files, read from the source tree's
// assets/ folder. The expected names, movements and loop flags are written here from the game's
// needs, apart from the pack, so that a missing or wrong document fails.
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "armature/Armature.h"
#include "armature/ArmatureAnimation.h"
#include "armature/ArmatureData.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "particle/ParticleSystem.h"
#include "platform/FileUtils.h"
#include "support/EngineFixture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

const fs::path kAssets = fs::path(GLIM_SOURCE_DIR) / "assets";

// Every picture name the manifest declares, its families expanded.
std::set<std::string> manifestPictures() {
    std::set<std::string> names;
    auto expand = [&](const std::string& name, const nlohmann::json& each) {
        std::vector<std::string> done{name};
        for (const auto& [var, wanted] : each.items()) {
            std::vector<std::string> values;
            if (wanted.is_string()) {
                const std::string& range = wanted.get_ref<const std::string&>();
                size_t dots = range.find("..");
                for (int i = std::stoi(range.substr(0, dots)); i <= std::stoi(range.substr(dots + 2)); ++i)
                    values.push_back(std::to_string(i));
            } else {
                for (const auto& v : wanted)
                    values.push_back(v.is_string() ? v.get<std::string>() : v.dump());
            }
            std::vector<std::string> next;
            for (const auto& partial : done)
                for (const auto& v : values) {
                    std::string n = partial;
                    for (size_t at; (at = n.find("{" + var + "}")) != std::string::npos;)
                        n.replace(at, var.size() + 2, v);
                    next.push_back(n);
                }
            done = std::move(next);
        }
        names.insert(done.begin(), done.end());
    };
    for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
        std::string file = entry.path().string();
        bool inManifest =
            entry.path().parent_path().filename() == "manifest" && entry.path().extension() == ".json";
        if (!inManifest && file.find(".manifest.json") == std::string::npos) continue;
        auto doc = nlohmann::json::parse(std::ifstream(entry.path()), nullptr, false);
        if (!doc.is_object() || !doc.contains("pictures")) continue;
        for (const auto& p : doc["pictures"])
            expand(p["name"].get<std::string>(), p.contains("each") ? p["each"] : nlohmann::json::object());
    }
    return names;
}

// The paths are relative to assets/, as the tables in the tests spell them, so both can be
// compared as strings. The extension includes its dot.
std::vector<std::string> filesUnder(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets / folder))
        if (entry.path().extension() == extension)
            out.push_back(fs::relative(entry.path(), kAssets).string());
    return out;
}

// Points the engine at the documents of the source tree and holds the declared picture names that
// the tests check against. FileUtils is shared, so TearDown has to put its root and search paths
// back.
class PackDocuments : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Saved before the first assertion: a failed ASSERT in SetUp skips the test body, but
        // TearDown still runs and needs the real old values.
        oldRoot = FileUtils::getInstance()->getAssetRoot();
        oldPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setAssetRoot(kAssets.string());
        // The documents come from the source tree; their pictures, when built, from the asset folder.
        FileUtils::getInstance()->addSearchPath(GLIM_ASSET_DIR);
        ASSERT_TRUE(fs::exists(fs::path(GLIM_ASSET_DIR) / "content/makeup/paint_brush.png"))
            << "the pack's pictures are not built: build the assets target";
        pictures = manifestPictures();
        ASSERT_FALSE(pictures.empty());
        scene = Scene::create();
        runScene(scene);
    }
    void TearDown() override {
        // The manager outlives the test, so an export left in it could answer a later test that
        // asks for the same armature name.
        ArmatureDataManager::getInstance()->removeAll();
        EngineFixture::TearDown();
        FileUtils::getInstance()->setAssetRoot(oldRoot);
        FileUtils::getInstance()->setSearchPaths(oldPaths);
    }
    // The only lines allowed name a picture the manifest makes (not built yet).
    void expectOnlyMissingPictures() {
        // Walks through the quoted parts of the line, from an opening quote a to its closing quote
        // b, and accepts the line if one of them is a declared picture. A line without a closed
        // pair of quotes matches nothing and fails.
        for (const auto& line : logLines) {
            bool declared = false;
            for (size_t a = line.find('"'); a != std::string::npos; a = line.find('"', a + 1)) {
                size_t b = line.find('"', a + 1);
                if (b == std::string::npos) break;
                declared |= pictures.count(line.substr(a + 1, b - a - 1)) > 0;
                a = b;
            }
            EXPECT_TRUE(declared) << line;
        }
    }

    std::string oldRoot;
    std::vector<std::string> oldPaths;
    std::set<std::string> pictures;
    Scene* scene = nullptr;
};

// What the game needs of one movement. A named one is looked up wherever it stands in the export;
// the unnamed one is for cases where the position counts and the name does not.
struct Movement {
    std::string name;  // "" for movement 0 by index
    int loop;          // 1 looping, 0 once, -1 either
};

// One export and the least it must hold: further bones and movements in the file are no failure.
// The check may be null; it runs last, for what the lists cannot say, such as boxes and displays.
struct ExportCase {
    std::string file;
    std::string armature;
    std::vector<Movement> movements;
    std::vector<std::string> bones;
    std::function<void(Armature*)> check;
};

// Both ends are included: numbered("doudou_", 1, 3) gives doudou_1, doudou_2 and doudou_3. If from
// is above to, the list is empty.
std::vector<std::string> numbered(const std::string& stem, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(stem + std::to_string(i));
    return out;
}

std::vector<std::string> join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bone must show a sprite that has a width but no texture. The null assertion returns from
// this function alone, so the caller still goes on to its next bone.
void expectBlank(Armature* a, const std::string& bone) {
    auto* s = dynamic_cast<Sprite*>(a->getBone(bone)->getDisplayRenderNode());
    ASSERT_NE(s, nullptr) << bone;
    EXPECT_EQ(s->getTexture(), nullptr) << bone;
    EXPECT_GT(s->getContentSize().width, 0) << bone;
}

std::vector<ExportCase> exportCases() {
    std::vector<ExportCase> cases;
    const float rects[4][4] = {
        {-100, -120, 180, 450}, {-100, 0, 200, 450}, {-100, 0, 200, 400}, {-100, 0, 200, 370}};
    for (int i = 1; i <= 4; ++i) {
        std::string n = std::to_string(i);
        std::array<float, 4> r{rects[i - 1][0], rects[i - 1][1], rects[i - 1][2], rects[i - 1][3]};
        cases.push_back({"studio/animation/home/model_" + n + "/Velloran_model" + n + ".ExportJson",
                         "Velloran_model" + n,
                         {{"1", 1}, {"2", 0}},
                         {},
                         [r](Armature* a) {
                             // The figure fills the game's touch rectangle.
                             Rect box = a->getArmatureBox();
                             EXPECT_NEAR(box.getMinX(), r[0], 1);
                             EXPECT_NEAR(box.getMinY(), r[1], 1);
                             EXPECT_NEAR(box.size.width, r[2], 1);
                             EXPECT_NEAR(box.size.height, r[3], 1);
                         }});
        cases.push_back({"studio/animation/crown/model_" + n + "/Velloran_model" + n + ".ExportJson",
                         "Velloran_model" + n,
                         {{"2", 0}, {"1", 1}},
                         {"crown"},
                         [](Armature* a) {
                             EXPECT_NE(dynamic_cast<Sprite*>(a->getBone("crown")->getDisplay(0)), nullptr);
                         }});
    }
    cases.push_back({"studio/animation/map/map_bg7.ExportJson", "map_bg7", {{"", 1}}, {}, nullptr});
    cases.push_back({"studio/animation/rewarding/PLUX_1050_reward.ExportJson",
                     "PLUX_1050_reward",
                     {{"reward_in", 0}, {"reward_stand by", 1}, {"reward_down", 0}},
                     {"reward"},
                     [](Armature* a) {
                         Rect box = a->getArmatureBox();  // the tap area: about the present, centred
                         EXPECT_GT(box.size.width, 100);
                         EXPECT_NEAR(box.getMidX(), 0, 1);
                         EXPECT_NEAR(box.getMidY(), 0, 1);
                         EXPECT_NE(dynamic_cast<Sprite*>(a->getBone("reward")->getDisplayRenderNode()),
                                   nullptr);
                     }});
    cases.push_back(
        {"studio/animation/spa/PLUX_Spa.ExportJson",
         "PLUX_Spa",
         {{"", -1}, {"Animation1", 0}},
         join(
             {{"h_eye_2",      "h_eye_1",     "towel_on_hair1", "h_close_eye",     "brow",       "h_model1",
               "fur_1",        "fur_2",       "dark_circles_1", "h_eye",           "eye_mask_1", "eye_mask_2",
               "facial_scrub", "facial_mask", "cream",          "facial_dullness", "dry_hair1",  "wet_hair",
               "water_drop",   "red_eye1",    "red_eye2",       "h_eyelash"},
              numbered("doudou_", 1, 3),
              numbered("pimple_marks_", 1, 3)}),
         [](Armature* a) {
             for (int n = 1; n <= 3; ++n)
                 EXPECT_EQ(
                     a->getBone("pimple_marks_" + std::to_string(n))->getDisplayRenderNode()->getOpacity(),
                     0);
             for (const char* b : {"eye_mask_1", "eye_mask_2", "h_model1", "h_close_eye"})
                 EXPECT_NE(dynamic_cast<Sprite*>(a->getBone(b)->getDisplayRenderNode()), nullptr) << b;
             // The shut eyes start transparent and keep their display through both movements, so
             // the game can show them by opacity at any time.
             Node* shut = a->getBone("h_close_eye")->getDisplayRenderNode();
             EXPECT_EQ(shut->getOpacity(), 0);
             for (const char* movement : {"stand", "Animation1"}) {
                 a->getAnimation()->play(movement);
                 for (int f = 0; f < 40; ++f) a->getAnimation()->update(1.0f / 60);
                 EXPECT_EQ(a->getBone("h_close_eye")->getDisplayRenderNode(), shut) << movement;
                 EXPECT_FLOAT_EQ(a->getBone("h_eye_1")->getScaleY(), 1)
                     << movement << ": the eyes open again";
             }
         }});
    cases.push_back(
        {"studio/animation/makeup/PLUX_MakeUp.ExportJson",
         "PLUX_MakeUp",
         {{"", -1}},
         {"h_close_eye1", "rouge",      "eyeliner_0",  "eyeliner_1",   "eyelash_1",    "eyelash_2",
          "h_eyelash",    "blusher_1",  "blusher_2",   "eye_shadow_1", "eye_shadow_2", "headwear_1",
          "earings_1",    "necklace_1", "h_white_eye", "hair_1",       "h_eye_1",      "h_model1",
          "lip_gross",    "brow_1",     "face_1"},
         [](Armature* a) {
             for (const char* b : {"eyeliner_0", "brow_1", "lip_gross"}) expectBlank(a, b);
         }});
    cases.push_back({"studio/animation/dress/plux_dressup.ExportJson",
                     "plux_dressup",
                     {{"", -1}},
                     join({{"f_close_eye",   "eye_shadow", "make",    "f_brow",   "f_model",  "f_eye",
                            "hair_1",        "rouge",      "h_eye_1", "brow_1",   "face_1",   "headwear_1",
                            "necklace_1",    "earings_1",  "top_1",   "bottom_1", "gloves_1", "stocking_1",
                            "accessories_1", "dress_1",    "shoes_1"},
                           {"hair_1_m", "headwear_1_m", "necklace_1_m", "earings_1_m", "dress_1_m", "top_1_m",
                            "bottom_1_m", "gloves_1_m", "stocking_1_m", "shoes_1_m", "accessories_1_m"}}),
                     [](Armature* a) {
                         for (const char* b : {"make", "eye_shadow"}) {
                             const BoneData* rest = a->getBone(b)->getBoneData();
                             EXPECT_EQ(rest->parent, -1)
                                 << b;                      // the skin helper's rest point is armature space
                             EXPECT_GT(rest->y, 300) << b;  // at the face
                         }
                         for (const char* b : {"dress_1", "shoes_1"})
                             EXPECT_NE(a->getBone(b)->getDisplayRenderNode(), nullptr);
                         Rect box = a->getArmatureBox();  // the photo's hit rectangle covers the figure
                         EXPECT_NEAR(box.getMinX(), -100, 1);
                         EXPECT_NEAR(box.getMinY(), 0, 1);
                         EXPECT_NEAR(box.size.width, 200, 1);
                         EXPECT_NEAR(box.size.height, 400, 1);
                     }});
    cases.push_back({"studio/animation/teacher/teacher.ExportJson", "teacher", {{"", -1}}, {}, nullptr});
    cases.push_back({"studio/animation/hidd/mini1.ExportJson", "mini1", {{"", 0}}, {}, nullptr});
    return cases;
}

TEST_F(PackDocuments, EveryArmatureExportLoadsWithItsBonesMovementsAndPictures) {
    auto cases = exportCases();
    std::set<std::string> listed;
    for (const auto& c : cases) listed.insert(c.file);
    // The check from the other side: an export on disk without a row in the table fails, so a new
    // one cannot be added unnoticed.
    for (const auto& file : filesUnder("studio/animation", ".ExportJson"))
        EXPECT_TRUE(listed.count(file)) << file;

    auto* manager = ArmatureDataManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(manager->addArmatureFileInfo(c.file));
        Armature* a = Armature::create(c.armature);
        // Removed at once, so that a later export with the same armature name cannot be answered
        // from this one. The armature keeps its data and can still be examined below.
        manager->removeArmatureFileInfo(c.file);
        ASSERT_NE(a, nullptr);
        ArmatureData* data = a->getArmatureData();
        for (const auto& m : c.movements) {
            int index = m.name.empty() ? 0 : data->findMovement(m.name);
            ASSERT_GE(index, 0) << m.name;
            // This also catches an export without movements: for an empty name the index is 0, and
            // 0 < 0 fails.
            ASSERT_LT(index, static_cast<int>(data->getMovements().size()));
            if (m.loop >= 0) {
                EXPECT_EQ(data->getMovements()[static_cast<size_t>(index)].loop, m.loop == 1) << m.name;
            }
        }
        for (const auto& b : c.bones) EXPECT_NE(a->getBone(b), nullptr) << b;
        // Goes through all the bones of the export, not just the listed ones, so an undeclared
        // picture is found wherever it is used. A display without a picture name is skipped, as it
        // has nothing to look up.
        for (const auto& bone : data->getBones())
            for (const auto& d : bone.displays)
                if (!d.picture.empty()) {
                    EXPECT_TRUE(pictures.count(d.picture)) << bone.name << ": " << d.picture;
                }
        if (c.check) c.check(a);
    }
    expectOnlyMissingPictures();
}

TEST_F(PackDocuments, EveryParticleFileLoadsAndBurstsThatRemoveThemselvesEnd) {
    // true: auto-removed without a duration from the game, so the file's own must end.
    const std::pair<std::string, bool> files[] = {
        {"content/bg/loading/loading.plist", false},
        {"particle/signature.plist", false},
        {"particle/map_star.plist", false},
        {"particle/map_enter.plist", false},
        {"particle/reward_particle_bomb.plist", true},
        {"particle/finish.plist", false},
        {"particle/dress.plist", true},
        {"particle/particle1.plist", false},
        {"particle/particle2.plist", false},
        {"particle/particle3.plist", false},
        {"particle/particle4.plist", false},
        {"particle/particle5.plist", false},
        {"particle/particle6.plist", false},
        {"particle/photo_prince.plist", false},
        {"particle/photo_photo.plist", true},
        {"particle/hidd_find.plist", false},
        {"particle/hidd_get.plist", false},
        {"particle/mini2_put.plist", false},
        {"particle/mini2_done.plist", false},
        {"particle/mini2_drill1.plist", true},
        {"particle/mini2_drill2.plist", true},
        {"particle/mini2_fragment1.plist", true},
        {"particle/mini2_fragment2.plist", true},
        {"particle/mini2_hint.plist", false},
        {"particle/mini2_finish.plist", false},
        {"particle/tool_loop.plist", false},
        {"particle/tool_burst.plist", true},
    };
    std::set<std::string> listed;
    for (const auto& [file, finite] : files) listed.insert(file);
    // The loading screen's file lies outside particle/, so this search does not meet it. It is
    // tested through its row in the table alone.
    for (const auto& file : filesUnder("particle", ".plist")) EXPECT_TRUE(listed.count(file)) << file;

    for (const auto& [file, finite] : files) {
        SCOPED_TRACE(file);
        ParticleSystem* p = ParticleSystem::create(file);
        ASSERT_NE(p, nullptr);
        // A negative duration stands for an emitter that does not end, so a burst needs zero or
        // more. For the other files the duration is left open.
        if (finite) {
            EXPECT_GE(p->getDuration(), 0);
        }
        const std::string& texture = p->getConfig().texture;
        EXPECT_TRUE(texture.empty() || pictures.count(texture)) << texture;
        scene->addChild(p);
    }
    // The systems were all added to one scene, so a single run of 30 frames updates them together
    // before the log is read.
    frames(30);
    expectOnlyMissingPictures();
}

}  // namespace

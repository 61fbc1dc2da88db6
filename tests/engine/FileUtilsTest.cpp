/*
 * Checks how file names become paths, and how files are read, written and listed, against real
 * files in a temporary folder. The FileUtils instance is shared by the whole test program, so the
 * fixture saves its root and search paths, points it at the temporary folder, and puts the old
 * values back afterwards. Tests create files with one helper and then ask FileUtils for them by
 * relative or absolute name.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/FileUtils.h"
#include "support/EngineFixture.h"

namespace fs = std::filesystem;
using eng::FileUtils;

namespace {

class FileUtilsTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = makeTempDir("files");
        fu = FileUtils::getInstance();
        savedRoot = fu->getAssetRoot();
        savedPaths = fu->getSearchPaths();
        fu->setAssetRoot(dir);
        fu->setSearchPaths({});
    }
    void TearDown() override {
        // The shared settings go back before the folder is deleted, so later tests never look into
        // a folder that is gone.
        fu->setAssetRoot(savedRoot);
        fu->setSearchPaths(savedPaths);
        fs::remove_all(dir);
        EngineFixture::TearDown();
    }
    // Creates missing parent folders and returns the full path. The stream is a temporary that
    // closes at the end of its statement, so the content is on disk before the caller goes on.
    std::string put(const std::string& rel, const std::string& content) {
        fs::path p = fs::path(dir) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // Reads without FileUtils, so a check of its writing does not depend on its reading.
    std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    FileUtils* fu = nullptr;
    std::string dir, savedRoot;
    std::vector<std::string> savedPaths;
};

TEST_F(FileUtilsTest, RootFirstThenSearchPathsInOrder) {
    // a.png exists in three places, b.png in two and c.png in one, with different content folders,
    // so each lookup shows which place wins.
    put("a.png", "root");
    put("content/a.png", "content");
    put("content/b.png", "content");
    put("studio/ui/a.png", "ui");
    put("studio/ui/b.png", "ui");
    put("studio/ui/c.png", "ui");
    fu->addSearchPath("content");  // the missing slash is added
    fu->addSearchPath("studio/ui/");
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"", "content/", "studio/ui/"}));

    struct Case {
        const char* name;
        const char* found;  // relative to the root; "" when nowhere
    } cases[] = {
        {"a.png", "a.png"}, {"b.png", "content/b.png"},         {"c.png", "studio/ui/c.png"},
        {"d.png", ""},      {"content/b.png", "content/b.png"},
    };
    for (const auto& c : cases) {
        std::string want = *c.found ? dir + "/" + c.found : "";
        EXPECT_EQ(fu->fullPathForFilename(c.name), want) << c.name;
        EXPECT_EQ(fu->isFileExist(c.name), *c.found != 0) << c.name;
    }

    // A path added at the front still comes after the root itself.
    fu->addSearchPath("studio/ui", true);
    // The same name gave content/b.png a moment ago; moving studio/ui ahead of content changes the
    // answer.
    EXPECT_EQ(fu->fullPathForFilename("b.png"), dir + "/studio/ui/b.png");
    EXPECT_EQ(fu->fullPathForFilename("a.png"), dir + "/a.png");
    EXPECT_TRUE(logLines.empty()) << "a miss is the caller's to report";
}

TEST_F(FileUtilsTest, DoubleSlashesAreFolded) {
    std::string hair = put("content/makeup/hair/3.png", "x");
    fu->addSearchPath("content/");
    EXPECT_EQ(fu->fullPathForFilename("content/makeup//hair/3.png"), hair);
    EXPECT_EQ(fu->fullPathForFilename("makeup//hair//3.png"), hair);
    EXPECT_EQ(fu->fullPathForFilename(dir + "//content///makeup/hair/3.png"), hair);
    // A run of slashes at the start shrinks to one, and a trailing slash is kept.
    EXPECT_EQ(FileUtils::normalizePath("///a//b/"), "/a/b/");
}

TEST_F(FileUtilsTest, AbsoluteNamesAreCheckedAsTheyAre) {
    std::string a = put("abs/a.png", "x");
    put("a.png", "x");
    EXPECT_EQ(fu->fullPathForFilename(a), a);
    // An absolute miss is not retried under the root.
    EXPECT_EQ(fu->fullPathForFilename(dir + "/nowhere/a.png"), "");
    EXPECT_EQ(fu->fullPathForFilename(""), "");

    // An absolute search path is used as it is, not under the root.
    put("elsewhere/only.png", "x");
    // The root moves to abs, so elsewhere now lies outside it. Joining the absolute search path to
    // the root would give a path that does not exist.
    fu->setAssetRoot(dir + "/abs");
    fu->addSearchPath(dir + "/elsewhere");
    EXPECT_EQ(fu->fullPathForFilename("only.png"), dir + "/elsewhere/only.png");
    EXPECT_EQ(fu->fullPathForFilename("a.png"), dir + "/abs/a.png");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndLogsOnceOnAMiss) {
    put("t.txt", "line\n");
    // The length is given because a string built from the bare literal would end at the zero byte.
    // All four bytes must come back, including 0 and 0xff.
    put("bin.dat", std::string("a\0b\xff", 4));
    EXPECT_EQ(fu->getStringFromFile("t.txt"), "line\n");
    EXPECT_EQ(fu->getDataFromFile("bin.dat"), (std::vector<uint8_t>{'a', 0, 'b', 0xff}));
    EXPECT_TRUE(logLines.empty());

    EXPECT_EQ(fu->getStringFromFile("gone.txt"), "");
    EXPECT_TRUE(fu->getDataFromFile("gone.dat").empty());
    // Two misses make two lines in total, and each line names its own file.
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_EQ(countLogged("gone.txt"), 1);
    EXPECT_EQ(countLogged("gone.dat"), 1);
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    // Neither deep nor er exists yet, so the first write has to create the folders; the second has
    // to replace an existing file.
    std::string target = dir + "/deep/er/store.json";
    ASSERT_TRUE(fu->writeFileAtomically(target, "old"));
    ASSERT_TRUE(fu->writeFileAtomically(target, "new"));
    EXPECT_EQ(slurp(target), "new");
    EXPECT_FALSE(fs::exists(target + ".tmp"));

    // A file where a folder should be: false and a log line, never a throw.
    put("blocker", "x");
    EXPECT_FALSE(fu->writeFileAtomically(dir + "/blocker/store.json", "x"));
    EXPECT_EQ(countLogged("blocker"), 1);
}

TEST_F(FileUtilsTest, ListsFoldersSortedThroughTheSearchPaths) {
    for (const char* n : {"b.png", "2.png", "10.png", "a.png"}) put(std::string("content/pics/") + n, "x");
    fu->addSearchPath("content/");
    // Sorting is by characters, not by number: "10.png" comes before "2.png" because '1' is less
    // than '2'. Code that wants numbered pictures in counting order must sort them itself.
    std::vector<std::string> want{"10.png", "2.png", "a.png", "b.png"};
    EXPECT_EQ(fu->listDirectory("pics"), want);
    // The same folder named absolutely, with a trailing slash, gives the same bare file names.
    EXPECT_EQ(fu->listDirectory(dir + "/content/pics/"), want);
    EXPECT_TRUE(fu->isDirectoryExist("pics"));
    EXPECT_FALSE(fu->isDirectoryExist("nopics"));
    EXPECT_TRUE(fu->listDirectory("nopics").empty());
    EXPECT_FALSE(fu->isFileExist("pics")) << "a folder is not a file";
}

}  // namespace

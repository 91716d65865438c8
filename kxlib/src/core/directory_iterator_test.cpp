/*
 * Runs the iterator over a temporary folder holding two files, a folder and a link to each kind,
 * and checks the names and folder flags it gives. The entries go into a map, since readdir
 * promises no order.
 */
#include "core/directory_iterator.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "testing/test_support.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;

class DirectoryIteratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(kxtest::TempRoot()) / "listing";
    fs::create_directories(folder / "sub");
    // The unnamed streams are destroyed, and so flushed and closed, at the end of each statement.
    std::ofstream(folder / "a.txt") << "a";
    std::ofstream(folder / "b.png") << "b";
    fs::create_directory_symlink(folder / "sub", folder / "linked");
    fs::create_symlink(folder / "a.txt", folder / "alias.txt");
  }

  // Every entry the listing gives, with whether it is a folder.
  std::map<std::string, bool> List(bool withFolders) {
    std::map<std::string, bool> entries;
    TDirectoryIterator listing(folder.c_str());
    str name;
    bool isFolder = false;
    // Next writes the flag only when it gets the pointer; a null pointer asks for files alone.
    while (listing.Next(name, withFolders ? &isFolder : nullptr)) {
      entries[name.c_str()] = withFolders && isFolder;
    }
    // The end stays the end.
    EXPECT_FALSE(listing.Next(name, &isFolder));
    return entries;
  }

  fs::path folder;
};

TEST_F(DirectoryIteratorTest, ListsEntriesWithoutDotsAndTellsFoldersIncludingLinkedOnes) {
  const std::map<std::string, bool> expected = {
      {"a.txt", false}, {"alias.txt", false}, {"b.png", false}, {"linked", true}, {"sub", true}};
  EXPECT_EQ(List(true), expected);
}

TEST_F(DirectoryIteratorTest, WithoutTheFolderOutputFoldersAreSkipped) {
  // The entry linked is missing along with sub, as a link to a folder is skipped like the folder.
  const std::map<std::string, bool> expected = {
      {"a.txt", false}, {"alias.txt", false}, {"b.png", false}};
  EXPECT_EQ(List(false), expected);
}

TEST(DirectoryIteratorMissingTest, AFolderThatCannotBeOpenedListsNothing) {
  TDirectoryIterator listing("/nonexistent/folder");
  str name;
  EXPECT_FALSE(listing.Next(name));
}

}  // namespace
}  // namespace FW51

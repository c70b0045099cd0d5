#include "engine/files/path_text.h"

#include <gtest/gtest.h>

TEST(PathText, NormaliseFoldsDotsAndBothSeparators)
{
    struct Case {
        const char* path;
        const char* clean;
    };
    const Case cases[] = {
        {"/a/b/../c", "/a/c"},      {"/a/./b//c/", "/a/b/c"}, {"a\\..\\..\\x", "../x"},
        {"/..", "/"},               {"/../etc", "/etc"},      {"sub/../ok.txt", "ok.txt"},
        {"a/..", "."},              {"", ""},                 {"\\\\server\\x", "/server/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(Path_Normalize(c.path), c.clean) << c.path;
    EXPECT_EQ(Path_MakeAbsolute("../x", "/g/w"), "/g/x");
    EXPECT_EQ(Path_MakeAbsolute("/abs", "/g/w"), "/abs");
}

TEST(PathText, FoldersMatchWholeComponents)
{
    EXPECT_TRUE(Path_IsUnder("/g/Foo/x", "/g/Foo"));
    EXPECT_TRUE(Path_IsUnder("/g/Foo/x", "/g/Foo/"));
    EXPECT_TRUE(Path_IsUnder("/g/Foo", "/g/Foo/"));
    EXPECT_FALSE(Path_IsUnder("/g/FooBar/x", "/g/Foo"));
    EXPECT_FALSE(Path_IsUnder("/g/foo/x", "/g/Foo")) << "case-sensitive";
    EXPECT_TRUE(Path_IsUnder("/anything", "/"));
    EXPECT_FALSE(Path_IsUnder("/x", ""));
    EXPECT_EQ(Path_RestUnder("/g/Foo/a/b", "/g/Foo/"), "a/b");
    EXPECT_EQ(Path_RestUnder("/g/Foo", "/g/Foo"), "");
}

TEST(PathText, ExtractDirectoryKeepsUpToTheLastSeparator)
{
    EXPECT_EQ(Path_ExtractDirectory("a/b\\c/d.txt", false), "a/b\\c");
    EXPECT_EQ(Path_ExtractDirectory("a/b\\c\\d.txt", true), "a/b\\c\\");
    EXPECT_EQ(Path_ExtractDirectory("file.txt", true), "");
    EXPECT_EQ(Path_ExtractDirectory("/file.txt", false), "");
    EXPECT_EQ(Path_ExtractDirectory(nullptr, false), "");
}

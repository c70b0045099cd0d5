#include "engine/ds/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ds/ds_grid.h"
#include "engine/ds/ds_tables.h"
#include "tests/engine/core/builtin_call.h"
#include "tests/engine/files/file_sandbox_fixture.h"

namespace {

using Fields = std::vector<std::string>;

TEST(Csv, FieldsHonourQuotes)
{
    struct Case {
        const char* line;
        Fields fields;
    };
    const Case cases[] = {
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"a,,b", {"a", "", "b"}},
        {"", {""}},
        {"a,", {"a", ""}},
        {"\"q\"x,y", {"q\"x,y"}},          // a quote closes only before a comma or the end
        {"mid\"quote,z", {"mid\"quote", "z"}}, // a quote inside an unquoted field is a character
        {"\"open", {"open"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSV_SplitFields(c.line), c.fields) << c.line;
        EXPECT_EQ(CSV_CountFields(c.line), int32_t(c.fields.size())) << c.line;
    }
}

TEST(Csv, LinesEndAtCrLfOrCrLf)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\n\nc", {"a", "b", "", "c"}},
        {"", {}},
        {"only", {"only"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> lines = CSV_SplitLines(c.text);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines) << c.text;
        EXPECT_EQ(CSV_CountLines(c.text), int32_t(c.lines.size())) << c.text;
    }
}

using CsvLoadTest = file_test::SandboxTest;

TEST_F(CsvLoadTest, LoadCsvFillsAGridOfStrings)
{
    file_test::EnsureRegistered(CSV_BuiltinRows());
    DS_FreeAll();
    // The second line's extra field lies past the first line's width.
    file_test::WriteAll(game / "table.csv", "name,\"a,b\"\r\n1,2,dropped\n\"x\"\"y\"");
    const RValue id = builtin_call::Call("load_csv", {object_cleanup::Str("table.csv")});
    ASSERT_EQ(id.kind, VALUE_REAL);
    CDS_Grid* grid = g_DSGrids.Get(int32_t(id.val));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->width, 2);
    EXPECT_EQ(grid->height, 3);
    const char* expected[3][2] = {{"name", "a,b"}, {"1", "2"}, {"x\"y", nullptr}};
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 2; ++x) {
            const RValue* cell = grid->Cell(x, y);
            if (!expected[y][x]) {
                EXPECT_EQ(cell->kind, VALUE_REAL) << "a missing field stays the real 0";
                continue;
            }
            ASSERT_EQ(cell->kind, VALUE_STRING) << x << "," << y;
            EXPECT_STREQ(cell->pRefString->text, expected[y][x]);
        }
    }
    EXPECT_EQ(builtin_call::Call("load_csv", {object_cleanup::Str("missing.csv")}).val, -1.0);
    EXPECT_EQ(builtin_call::Raised("load_csv", {object_cleanup::Real(1)}), "load_csv - parameter should be a filename");
    DS_FreeAll();
}

} // namespace

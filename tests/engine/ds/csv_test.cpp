#include "engine/ds/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/not_built.h"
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

TEST_F(CsvLoadTest, LoadCsvParsesButHasNoGridYet)
{
    file_test::EnsureRegistered(CSV_BuiltinRows());
    NotBuilt_TestReset();
    file_test::WriteAll(game / "table.csv", "a,b\n1,2");
    EXPECT_EQ(builtin_call::Call("load_csv", {object_cleanup::Str("table.csv")}).val, -1.0);
    EXPECT_EQ(NotBuilt_ReportedCount(), 1) << "the grid's absence is reported";
    EXPECT_EQ(builtin_call::Call("load_csv", {object_cleanup::Str("missing.csv")}).val, -1.0);
    EXPECT_EQ(builtin_call::Raised("load_csv", {object_cleanup::Real(1)}), "load_csv - parameter should be a filename");
}

} // namespace

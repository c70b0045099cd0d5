#include "engine/core/variable_names.h"

#include <gtest/gtest.h>

#include <string>

TEST(VariableNames, NamesGetConsecutiveIdsOnceAndNameThemBack)
{
    const int32_t first = Variable_FindOrAddInstanceName("vnFirstName");
    const int32_t second = Variable_FindOrAddInstanceName("vnSecondName");
    EXPECT_GE(first, VARIABLE_USER_BASE);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Variable_FindOrAddInstanceName("vnFirstName"), first);
    EXPECT_EQ(Variable_FindName("vnSecondName"), second);
    EXPECT_EQ(Variable_FindName("vnNeverAdded"), -1);
    EXPECT_EQ(std::string(Variable_GetName(first)), "vnFirstName");
    EXPECT_EQ(std::string(Variable_GetName(99999)), "<unknown built-in variable>");
    EXPECT_EQ(std::string(Variable_GetName(VARIABLE_USER_BASE + 10000000)), "<unknown variable>");
}

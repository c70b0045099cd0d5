// Test support: an in-memory buffer of typed items for the saved-state
// writers and readers. Each number is kept at its type's precision, and a
// read that asks for another type than was written, or reads past the end,
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/conversions.h"
#include "engine/core/rvalue.h"
#include "engine/core/value_buffer.h"

class TypedBuffer : public IBuffer {
public:
    struct Item {
        int32_t type;
        double number;
        std::string text;
    };
    static constexpr int32_t kString = -1;

    int32_t Write(int32_t type, const RValue& value) override
    {
        const double n = RValue_ToReal(value);
        double stored = n;
        switch (type) {
        case eBuffer_S32: stored = double(int32_t(n)); break;
        case eBuffer_U32: stored = double(uint32_t(int64_t(n))); break;
        case eBuffer_F32: stored = double(float(n)); break;
        default: break;
        }
        items.push_back({type, stored, {}});
        return 0;
    }
    int32_t Read(int32_t type, RValue* out) override
    {
        RValue_Release(out);
        out->kind = VALUE_REAL;
        out->val = 0;
        if (next >= items.size()) {
            ADD_FAILURE() << "read past the end";
            return -1;
        }
        const Item& item = items[next++];
        EXPECT_EQ(item.type, type) << "item " << next - 1;
        out->val = item.number;
        return 0;
    }
    int32_t WriteString(const char* text) override
    {
        items.push_back({kString, 0, text ? text : ""});
        return 0;
    }
    char* ReadString() override
    {
        if (next >= items.size() || items[next].type != kString) return nullptr;
        return String_Duplicate(items[next++].text.c_str());
    }

    std::vector<Item> items;
    size_t next = 0;
};

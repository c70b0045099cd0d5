// The TAGS and LANG readers on hand-made blocks: a record naming a tag by
// another copy of its text still matches it, counts and offsets beyond the
// chunk or the file fault the chunk instead of being read, and the tag
// maps grow past their first capacity without losing an asset.
#include "engine/world/tag_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/chunk_reader.h"

namespace {

// A file block: the chunk's words first, then texts appended on demand.
class Block {
public:
    void Word(uint32_t value) { m_words.push_back(value); }
    // A placeholder word that will hold the offset of text.
    void Text(const std::string& text)
    {
        m_texts.push_back({m_words.size(), text});
        Word(0);
    }
    size_t ChunkSize() const { return m_words.size() * 4; }
    std::vector<uint8_t> Bytes()
    {
        std::vector<uint8_t> bytes(ChunkSize());
        for (const auto& [at, text] : m_texts) {
            m_words[at] = uint32_t(bytes.size());
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
        std::memcpy(bytes.data(), m_words.data(), ChunkSize());
        return bytes;
    }

private:
    std::vector<uint32_t> m_words;
    std::vector<std::pair<size_t, std::string>> m_texts;
};

class TagManagerTest : public testing::Test {
protected:
    void SetUp() override { Tags_Reset(); }
    void TearDown() override { Tags_Reset(); }

    // Runs reader on the block, which stays loaded until the test ends (the
    // language table points into it); answers the fault text ("" when none).
    std::string Load(Block& block, void (*reader)(ChunkReader&))
    {
        m_file = block.Bytes();
        ChunkFault fault;
        ChunkReader chunk(m_file.data(), m_file.size(), 0, block.ChunkSize(), "TAGS", &fault);
        reader(chunk);
        return fault.what ? fault.what : "";
    }

    std::vector<uint8_t> m_file;
};

TEST_F(TagManagerTest, ARecordNamingATagByAnotherCopyStillMatches)
{
    Block block;
    block.Word(1);
    block.Word(1);
    block.Text("enemy");
    block.Word(1);
    block.Word(uint32_t(block.ChunkSize() + 4)); // the record follows
    block.Word(5);                                 // object 5
    block.Word(1);
    block.Text("enemy"); // a second copy of the text
    ASSERT_EQ(Load(block, Tags_LoadChunk), "");
    EXPECT_TRUE(TagManager::HasTags(5, 0, {"enemy"}, true));
    EXPECT_EQ(TagManager::GetAssetIds({"enemy"}, 0), (std::vector<int32_t>{5}));
}

TEST_F(TagManagerTest, CountsBeyondTheChunkFaultIt)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        void (*reader)(ChunkReader&);
    };
    const Case cases[] = {
        {"tag count", {1, 0x40000000}, Tags_LoadChunk},
        {"asset count", {1, 0, 0xFFFFFFFF}, Tags_LoadChunk},
        {"record offset past the file", {1, 0, 1, 0x7FFFFFF0}, Tags_LoadChunk},
        {"record tag count", {1, 0, 1, 16, 0, 0x20000000}, Tags_LoadChunk},
        {"languages x entries overflowing 32 bits", {0, 0x40000000, 0x40000000}, Language_LoadChunk},
        {"language strings past the chunk", {0, 2, 3, 0, 0, 0}, Language_LoadChunk},
    };
    for (const Case& c : cases) {
        Block block;
        for (uint32_t w : c.words) block.Word(w);
        EXPECT_NE(Load(block, c.reader), "") << c.what;
    }
    EXPECT_EQ(Language_Table().current, -1);
}

TEST_F(TagManagerTest, ALanguageTableKeepsItsStringsInKeyOrder)
{
    Block block;
    block.Word(0);
    block.Word(2);
    block.Word(1);
    block.Text("greeting");
    for (const char* text : {"English", "en", "Hello", "Deutsch", "de", "Hallo"}) block.Text(text);
    ASSERT_EQ(Load(block, Language_LoadChunk), "");
    const LanguageTable& table = Language_Table();
    EXPECT_EQ(table.current, 0);
    ASSERT_EQ(table.languages.size(), 2u);
    EXPECT_STREQ(table.keys[0], "greeting");
    EXPECT_STREQ(table.languages[1].names[1], "de");
    EXPECT_STREQ(table.languages[1].strings[0], "Hallo");
}

TEST_F(TagManagerTest, MapsGrowWithoutLosingAssets)
{
    for (int32_t i = 0; i < 500; ++i) {
        const std::string tag = "t" + std::to_string(i % 150);
        ASSERT_TRUE(TagManager::AddTags(i, 1, {tag.c_str()}));
    }
    EXPECT_EQ(TagManager::GetAssetIds({"t7"}, 1).size(), 4u);
    EXPECT_EQ(TagManager::GetAssetIds({"t7"}, 2).size(), 0u);
    EXPECT_FALSE(TagManager::AddTags(-1, 1, {"t7"}));
}

} // namespace

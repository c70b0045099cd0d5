// draw_highscore lays the ten entries out in rows of (y2 - y1) / 10 with
// integer division, names at x1 and scores ending at x2; checked against
// the text drawn directly at the expected places, with the test font
// (glyphs advancing 10). The batch has no device: the queued vertices are read
// from its staging block.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/files/highscore.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/text.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "engine/run/dialog_builtins.h"
#include "tests/engine/core/direct_call.h"
#include "tests/engine/graphics/batch_queue.h"
#include "tests/engine/graphics/test_font.h"

namespace {

class DrawHighscoreTest : public test_font::TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        Score_Clear();
    }
    void TearDown() override
    {
        Score_Clear();
        TextFixture::TearDown();
    }
    std::vector<VertexTextured> Queued()
    {
        std::vector<VertexTextured> v = QueuedVertices<VertexTextured>(PR_TRIANGLELIST, FontTexture(), VF_TEXTURED);
        GR_Batch_Flush();
        return v;
    }
};

TEST_F(DrawHighscoreTest, NamesAtTheLeftScoresEndingAtTheRightRowsByIntegerDivision)
{
    Score_Add("ace", 300);
    Score_Add("b", 7);
    GR_Batch_Flush();
    direct_call::Call(F_draw_highscore, {100, 50, 400, 259}); // rows of 20, not 20.9
    const std::vector<VertexTextured> drawn = Queued();

    // The same text drawn where the rule puts it: "300" is 30 wide, "7" 10,
    // "0" 10.
    Text_Draw(100, 50, "ace", -1, -1);
    Text_Draw(370, 50, "300", -1, -1);
    Text_Draw(100, 70, "b", -1, -1);
    Text_Draw(390, 70, "7", -1, -1);
    for (int32_t place = 3; place <= 10; ++place) {
        const float y = float(50 + (place - 1) * 20);
        Text_Draw(100, y, "<nobody>", -1, -1);
        Text_Draw(390, y, "0", -1, -1);
    }
    const std::vector<VertexTextured> expected = Queued();
    ASSERT_EQ(drawn.size(), expected.size());
    ASSERT_FALSE(drawn.empty());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].x, expected[i].x) << i;
        EXPECT_EQ(drawn[i].y, expected[i].y) << i;
    }
}

} // namespace

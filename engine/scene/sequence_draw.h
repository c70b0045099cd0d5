// Drawing a sequence layer element: the evaluated node tree of its sequence
// instance, walked beside the track tree. Graphic tracks draw their sprite
// frame, nested-sequence tracks draw the nested sequence at its local head,
// instance tracks draw the game instances they drive, and clip masks keep
// their subject inside their mask through the stencil (reference = nesting
// depth + 1; nesting beyond the 8-bit stencil draws the subject unclipped).
// Every draw goes under the world matrix built from the node matrices, which
// is restored after each node. Reads the evaluation, owns nothing. Main
// thread only.
#pragma once

#include <cstdint>

struct CLayer;
struct CLayerSequenceElement;
struct DrawRect;

void Draw_SequenceElement(const DrawRect& view, const CLayer* layer, const CLayerSequenceElement* element);

// The stencil states a clip mask applied last (for tests and the debugger's
// view of the pipeline): the reference and compare function its subject drew
// with.
struct SequenceClipState {
    int32_t subjectReference = 0;
    int32_t subjectCompare = 0;
};
extern SequenceClipState g_SequenceLastClip;

// The texture-coordinate built-ins: the texture identifier of a sprite
// frame, font or tile set and the rectangle its image occupies on its
// texture page as arrays of reals, the texture queries and the global
// texture scale. Identifiers follow engine/graphics/texture_identifier.h: a
// value that is neither a slot number nor a live page entry reads as no
// texture (default arrays, sizes of 1). The rows enter the graphics group
// and, for the two tile-set rows, the layer group. Main thread only.
#pragma once

#include <span>

#include "engine/core/function_table.h"

// sprite_get_uvs .. texture_get_uvs, in the graphics group's order.
std::span<const BuiltinTableRow> TextureCoord_GraphicsRows();
// tileset_get_texture and tileset_get_uvs, registered with the layer group.
void TilesetTexture_RegisterFunctions();

// make_data PATH: writes a small valid game-data file to PATH for running the
// engine by hand: one object (oMain, with a Create event and a 32 x 32
// two-colour sprite) placed at the centre of one 480 x 270 room (rmMain, with
// creation code) over a background layer of one colour. Code entry 0 is the
// object's Create event, entry 1 the room's creation code.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/datafile/datafile_writer.h"
#include "tools/datafile/resource_chunks.h"
#include "tools/datafile/texture_chunks.h"

namespace {

constexpr int32_t kRoomWidth = 480, kRoomHeight = 270;
constexpr int32_t kMainId = 100001;

// One 32 x 32 "RAW " page (RGBA bytes): an orange square with a white border.
DataFileTextures Textures()
{
    constexpr uint32_t kWhite = 0xFFFFFFFF, kOrange = 0xFF2080FF; // 0xAABBGGRR
    std::vector<uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool border = x < 2 || y < 2 || x >= 30 || y >= 30;
            pixels[size_t(y * 32 + x)] = border ? kWhite : kOrange;
        }
    }
    std::vector<uint8_t> blob(16 + pixels.size() * 4);
    const uint32_t header[4] = {0x20574152, 32, 32, 0}; // "RAW ", width, height, RGBA
    std::memcpy(blob.data(), header, sizeof header);
    std::memcpy(blob.data() + 16, pixels.data(), pixels.size() * 4);
    DataFileTextures textures;
    textures.entries = {{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, 0}};
    textures.pages = {{.blob = blob}};
    return textures;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_data PATH\n");
        return 2;
    }
    const std::vector<std::string> code = {"dkl_Object_oMain_Create_0", "dkl_Room_rmMain_Create"};

    DataFileObject object;
    object.name = "oMain";
    object.sprite = 0;
    object.events = {{EV_CREATE, 0, 0}};

    DataFileResources resources;
    resources.sprites = {{.name = "sMain", .width = 32, .height = 32, .bboxRight = 31, .bboxBottom = 31,
                          .originX = 16, .originY = 16, .frames = {0}}};

    DataFileLayer background{.name = "Background", .id = 1, .type = DataFileLayerType::Background, .depth = 100,
                             .background = {.colour = 0xFF402818}};
    DataFileLayer instances{.name = "Instances", .id = 2, .type = DataFileLayerType::Instances, .depth = 0,
                            .instanceIds = {kMainId}};
    DataFileRoom room;
    room.name = "rmMain";
    room.width = kRoomWidth;
    room.height = kRoomHeight;
    room.creationCode = 1;
    room.instances = {{.x = kRoomWidth / 2, .y = kRoomHeight / 2, .object = 0, .id = kMainId}};
    room.layers = {background, instances};

    const DataFileTextures textures = Textures();
    DataFileWriter writer;
    writer.Gen8({.gameName = "make_data", .windowWidth = kRoomWidth, .windowHeight = kRoomHeight,
                 .displayName = "make_data"})
        .Optn({})
        .Objt({object})
        .Room({room})
        .Code(code)
        .Vari({})
        .Func({})
        .Glob({})
        .Dken({});
    DataFile_AddResourceChunks(writer, resources, textures);
    DataFile_AddTextureChunks(writer, textures);
    const std::vector<uint8_t> file = DataFile_FinishWithResources(writer, textures, resources);
    FILE* out = std::fopen(argv[1], "wb");
    bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (out && std::fclose(out) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "make_data: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

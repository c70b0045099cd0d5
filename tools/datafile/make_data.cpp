// make_data PATH: writes a minimal valid game-data file to PATH: one object
// (oMain, with a Create event) placed once in one room (rmMain, with creation
// code), for running the engine by hand. Code entry 0 is the object's Create
// event, entry 1 the room's creation code.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datafile/datafile_writer.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_data PATH\n");
        return 2;
    }
    const std::vector<std::string> code = {"dkl_Object_oMain_Create_0", "dkl_Room_rmMain_Create"};

    DataFileObject object;
    object.name = "oMain";
    object.events = {{EV_CREATE, 0, 0}};

    DataFileRoom room;
    room.name = "rmMain";
    room.creationCode = 1;
    room.instances = {{.x = 240, .y = 135, .object = 0}};

    DataFileWriter writer;
    writer.Gen8({.gameName = "make_data", .displayName = "make_data"})
        .Optn({})
        .Objt({object})
        .Room({room})
        .Code(code)
        .Vari({})
        .Func({})
        .Strg()
        .Glob({})
        .Dken({});
    if (!writer.WriteFile(argv[1])) {
        std::fprintf(stderr, "make_data: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

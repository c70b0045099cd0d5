#include "engine/run/start.h"

int main(int argc, char** argv)
{
    return Start_Run(argc, argv);
}

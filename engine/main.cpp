#include "engine/ProcessEntry.h"

int main(int argc, char** argv) {
    return telvaroMain(argc, argv);
}

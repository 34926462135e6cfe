#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: crumbvale [--headless] [--seconds N]\n");
            return 0;
        }
    }
    std::printf("crumbvale: the engine is being built; nothing to show yet\n");
    return 0;
}

// brimlow: the game.

#include "main/startup.hpp"

int main() {
    client::main();
    return 0;
}

// The entry point: the whole program runs in WinMain.
#include "app/main_loop.h"

namespace {
constexpr int ShowDefault = 10;  // the show command a launcher passes
}

int main() { return WinMain(nullptr, nullptr, "", ShowDefault); }

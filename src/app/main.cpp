/*
 * Runs WinMain with null handles and returns its exit code.
 */
#include "app/win_main.h"

int main() { return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL); }

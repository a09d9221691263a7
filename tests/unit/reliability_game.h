// The in-process game harness is support/reliability_game.h; this old name stays only for
// bench/screen_player.h, until it includes the harness from there.
#pragma once

#include "support/reliability_game.h"

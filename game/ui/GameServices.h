#pragma once

// What the game program plugs into the application before it starts and takes out after
// it ends: the new-profile window, the screens' controls and windows, the board's
// controls, the hint windows and the particle bursts of the loaded files. Every program
// that runs the whole game (the game itself, the recorded games, the random run, the
// screen tour) uses these two, so each runs the game as a player gets it.
void InstallGameServices();
void RemoveGameServices();

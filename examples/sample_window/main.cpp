// Opens an 800x600 window, fills it and closes when asked to.
#include <SDL.h>

#include <cstdio>

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    // A plain window (flags 0), centred on the screen.
    SDL_Window* window = SDL_CreateWindow("Quenmoor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    bool running = true;
    Uint32 start = SDL_GetTicks();
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                running = false;
        // The surface is fetched again every frame because SDL can replace it when the window is
        // resized.
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface != nullptr) {
            // t counts hundredths of a second, so the box moves 100 pixels a second and wraps
            // after 700, keeping its 100-pixel width inside 800.
            Uint32 t = (SDL_GetTicks() - start) / 10;
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 20, 40, 90));
            SDL_Rect box = {int(t % 700), 250, 100, 100};
            SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, 230, 180, 40));
            SDL_UpdateWindowSurface(window);
        }
        // A pause of about 16 ms holds the loop near 60 frames a second.
        SDL_Delay(16);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

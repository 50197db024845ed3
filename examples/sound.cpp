// Sound: a chime written as a WAV file and played with PlaySound while the window keeps
// drawing, a tune of Beeps on a little keyboard, a siren on the PC speaker's sound and nosound,
// and the chime looping until a key is pressed. Each step says whether it was heard; without a
// sound server every call fails at once and the program carries on in silence.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

#include "dos.h"
#include "graphics.h"
#include "mmsystem.h"

constexpr int kRate = 22050;  // frames a second of the chime

// Appends `value` as `bytes` little-endian bytes.
void put(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}

// A chime of three notes that ring out together, 16-bit mono, as a WAV file.
void writeChime(const char* fileName) {
    const double notes[] = {523.25, 659.25, 783.99};  // C, E and G
    std::vector<char> samples;
    for (int i = 0; i < kRate * 6 / 10; ++i) {
        const double t = double(i) / kRate;
        double value = 0;
        for (int n = 0; n < 3; ++n) {
            const double start = n * 0.08;  // each note a little after the one before
            if (t >= start)
                value += std::sin(2 * std::numbers::pi * notes[n] * (t - start)) *
                         std::exp(-6 * (t - start));
        }
        put(samples, std::uint16_t(std::int16_t(value * 8000)), 2);
    }
    std::vector<char> file = {'R', 'I', 'F', 'F'};
    put(file, std::uint32_t(36 + samples.size()), 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) file.push_back(c);
    put(file, 16, 4);         // the format chunk's size
    put(file, 1, 2);          // integer PCM
    put(file, 1, 2);          // one channel
    put(file, kRate, 4);      // frames a second
    put(file, kRate * 2, 4);  // bytes a second
    put(file, 2, 2);          // bytes a frame
    put(file, 16, 2);         // bits a sample
    for (char c : {'d', 'a', 't', 'a'}) file.push_back(c);
    put(file, std::uint32_t(samples.size()), 4);
    file.insert(file.end(), samples.begin(), samples.end());
    std::ofstream(fileName, std::ios::binary).write(file.data(), std::streamsize(file.size()));
}

// One line of the step list, with the result on the right.
void step(int row, const char* what, bool heard) {
    const int y = 40 + row * 28;
    setcolor(LIGHTGRAY);
    outtextxy(20, y, what);
    setcolor(heard ? LIGHTGREEN : LIGHTRED);
    outtextxy(420, y, heard ? "heard" : "no sound server");
}

// The keyboard: eight white keys from C, the one being played lit.
void keyboard(int lit) {
    for (int key = 0; key < 8; ++key) {
        const int left = 40 + key * 70;
        setfillstyle(SOLID_FILL, key == lit ? YELLOW : WHITE);
        bar(left, 230, left + 66, 330);
        setcolor(DARKGRAY);
        rectangle(left, 230, left + 66, 330);
    }
    setfillstyle(SOLID_FILL, BLACK);
    for (int key : {0, 1, 3, 4, 5}) {  // the black keys sit between these and the next
        const int middle = 40 + key * 70 + 68;
        bar(middle - 18, 230, middle + 18, 290);
    }
}

int main() {
    initwindow(640, 400, "Sound");
    setbkcolor(COLOR(20, 24, 40));
    cleardevice();
    writeChime("chime.wav");

    // PlaySound with SND_ASYNC returns at once: the rings below are drawn while the chime plays.
    const bool chimed = PlaySound("chime.wav", nullptr, SND_ASYNC | SND_FILENAME);
    step(0, "PlaySound(\"chime.wav\", NULL, SND_ASYNC)", chimed);
    for (int ring = 1; ring <= 12; ++ring) {
        setcolor(COLOR(80 + ring * 14, 120, 255 - ring * 10));
        circle(590, 110, ring * 4);
        delay(40);
    }

    // Beep waits until its note has played.
    const DWORD tune[] = {262, 294, 330, 349, 392, 440, 494, 523};  // C major, C to C
    bool beeped = true;
    for (int key = 0; key < 8; ++key) {
        keyboard(key);
        beeped = Beep(tune[key], 120) && beeped;
    }
    keyboard(-1);
    step(1, "Beep(262 .. 523, 120), a scale", beeped);

    // sound and nosound return at once; the siren rises while the bar grows.
    for (int f = 400; f <= 1200; f += 40) {
        sound(f);
        setfillstyle(SOLID_FILL, COLOR(255, 90 + (f - 400) / 5, 60));
        bar(20, 350, 20 + (f - 400) * 3 / 4, 362);
        delay(15);
    }
    nosound();
    // sound tells nothing back; the server that played the beeps played the siren.
    step(2, "sound(400 .. 1200), then nosound()", beeped);

    const bool looping = PlaySound("chime.wav", nullptr, SND_ASYNC | SND_LOOP);
    step(3, "PlaySound(..., SND_ASYNC | SND_LOOP): press a key", looping);
    getch();
    PlaySound(nullptr, nullptr, 0);  // stops the loop
    closegraph();
    return 0;
}

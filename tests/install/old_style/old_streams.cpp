// A pre-standard C++ program: iostream.h, fstream.h and iomanip.h, cout without std::, and
// globals named as the standard library names things (size, count). It writes its data to a
// file, reads it back and draws it as bars.
#include <fstream.h>
#include <graphics.h>
#include <iomanip.h>
#include <iostream.h>

int size = 4;
int count = 0;
int data[4] = {30, 80, 55, 100};

int main() {
    ofstream out("old_streams.txt");
    for (int i = 0; i < size; i++) out << data[i] << endl;
    out.close();

    initwindow(200, 150, "Bars");
    ifstream in("old_streams.txt");
    int value;
    while (in >> value) {
        setfillstyle(SOLID_FILL, LIGHTBLUE);
        bar(10 + count * 45, 140 - value, 40 + count * 45, 140);
        count++;
    }
    cout << "read " << count << " values" << endl;
    cout << "value" << setw(6) << "bar" << endl;
    for (int i = 0; i < size; i++)
        cout << setw(5) << data[i] << setw(6) << (getpixel(25 + i * 45, 141 - data[i]) == LIGHTBLUE ? "yes" : "no")
             << endl;
    cout << "above the tallest bar: " << (getpixel(25 + 3 * 45, 140 - data[3] - 1) == LIGHTBLUE ? "ink" : "empty") << endl;
    getch();
    closegraph();
    return 0;
}

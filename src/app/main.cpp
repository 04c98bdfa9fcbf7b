// Tilmak: captures a map larger than the screen from another program into one picture.
#include "app/tilmakapp.h"

int main(int argc, char** argv)
{
    CTilmakApp theApp;
    return theApp.Run(argc, argv);
}

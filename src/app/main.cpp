// Tilmak: captures a map larger than the screen from another program into one picture.
#include "app/tilmakapp.h"
#include "app/mainframe.h"
#include "dialogs/optionssheet.h"

int main(int argc, char** argv)
{
    CTilmakApp theApp;
    theApp.SetOptionsHandler([&theApp] { RunOptionsSheet(theApp.GetMainWnd()); });
    return theApp.Run(argc, argv);
}

// Tilmak: captures a map larger than the screen from another program into one picture.
#include "app/mainframe.h"
#include "app/tilmakapp.h"
#include "dialogs/capturesheets.h"
#include "dialogs/optionssheet.h"

int main(int argc, char** argv)
{
    CTilmakApp theApp;
    theApp.SetOptionsHandler([&theApp] { RunOptionsSheet(theApp.GetMainWnd(), theApp); });
    // The view's capture commands open the capture windows and sheets.
    theApp.SetFrameCreatedHandler(
        [&theApp](CMainFrame* pFrame) { InstallCaptureCommands(pFrame->GetActiveView(), theApp); });
    return theApp.Run(argc, argv);
}

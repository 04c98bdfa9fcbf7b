// X11 on the private Xvfb the fixture started (1280 x 1024, 24 bits, no window manager), feh
// showing the map in a window over the whole screen.
#include <memory>

#include "testbackend.h"
#include "testdesktop.h"
#include "x11testing.h"

namespace {

constexpr ScreenSize kSize{1280, 1024};

class CX11TestDesktop : public ITestDesktop {
public:
    ScreenSize GetSessionSize() const override { return kSize; }
    void ShowMap(const IMapPicture& picture) override
    {
        m_pFeh = std::make_unique<x11test::Feh>(picture, 0, 0, kSize.cx, kSize.cy);
    }
    IPlatformBackend* StartBackend() override
    {
        m_pBackend = std::make_unique<desktoptest::CTestBackend>(PlatformKind::X11);
        return m_pBackend->IsStarted() ? &m_pBackend->Get() : nullptr;
    }

private:
    std::unique_ptr<x11test::Feh> m_pFeh;
    std::unique_ptr<desktoptest::CTestBackend> m_pBackend;
};

} // namespace

bool AttachX11TestDesktop()
{
    return x11test::UseTestDisplay();
}

std::unique_ptr<ITestDesktop> MakeX11TestDesktop()
{
    return std::make_unique<CX11TestDesktop>();
}

// X11 on the private Xvfb the fixture started (1280 x 1024, 24 bits, no window manager), imv-x11
// showing the map, as the Wayland desktops' imv does, in its own window of 1280 x 720 at the
// screen's corner (without a window manager nothing makes it full screen). feh, the map program of
// the other X11 tests, cannot be the map here: it takes a drag shorter than 3 pixels for a click.
#include <algorithm>
#include <memory>

#include "imv.h"
#include "testbackend.h"
#include "testdesktop.h"
#include "x11testing.h"

namespace {

constexpr ScreenSize kSize{1280, 1024};

class CX11TestDesktop : public ITestDesktop {
public:
    ScreenSize GetSessionSize() const override { return kSize; }
    CRect GetMapArea(ScreenSize size) const override { return CRect(0, 0, size.cx, std::min(size.cy, 720)); }
    void ShowMap(const IMapPicture& picture) override
    {
        m_pImv = std::make_unique<desktoptest::Imv>(picture, std::vector<std::string>{}, "imv-x11");
    }
    IPlatformBackend* StartBackend() override
    {
        m_pBackend = std::make_unique<desktoptest::CTestBackend>(PlatformKind::X11);
        return m_pBackend->IsStarted() ? &m_pBackend->Get() : nullptr;
    }

private:
    std::unique_ptr<desktoptest::Imv> m_pImv;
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

// The simulated desktop: a map program's window filling a 1280 x 800 screen, the backend over it.
#include <memory>

#include "platform/sim/simbackend.h"
#include "platform/sim/simdesktop.h"
#include "platform/sim/simtimer.h"
#include "testdesktop.h"

namespace {

constexpr ScreenSize kSize{1280, 800};

class CSimTestDesktop : public ITestDesktop {
public:
    ScreenSize GetSessionSize() const override { return kSize; }
    void ShowMap(const IMapPicture& picture) override
    {
        m_pDesktop = std::make_unique<CSimDesktop>(kSize, CRect(0, 0, kSize.cx, kSize.cy), &picture);
        m_pDesktop->SetOffset((picture.GetWidth() - kSize.cx) / 2, (picture.GetHeight() - kSize.cy) / 2);
    }
    IPlatformBackend* StartBackend() override
    {
        if (!m_pDesktop)
            ShowMap(m_blank);
        m_pBackend = std::make_unique<CSimBackend>(*m_pDesktop, m_timer);
        std::string text;
        if (!m_pBackend->Open() || !m_pBackend->Start(PlatformHost(), &text))
            return nullptr;
        return m_pBackend.get();
    }
    bool HasRealTime() const override { return false; }

private:
    CPatternMapPicture m_blank{kSize.cx, kSize.cy, {MakeRGB(255, 255, 255)}};
    CSimTimer m_timer;
    std::unique_ptr<CSimDesktop> m_pDesktop;
    std::unique_ptr<CSimBackend> m_pBackend;
};

} // namespace

std::unique_ptr<ITestDesktop> MakeSimTestDesktop()
{
    return std::make_unique<CSimTestDesktop>();
}

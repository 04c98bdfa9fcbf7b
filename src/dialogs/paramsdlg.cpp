#include "dialogs/paramsdlg.h"
#include "framework/uilanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/tilmakappcore.h"
#include "framework/dataexchange.h"
#include "framework/messagebox.h"

namespace {

// The colour depths offered, each with its BPP value as the item's data.
struct DepthItem {
    const char* text;
    int nBPP;
};
constexpr DepthItem kDepthItems[] = {
    {QT_TRANSLATE_NOOP("Tr", "1位(黑白)"), 1},
    {QT_TRANSLATE_NOOP("Tr", "4位(16色)"), 4},
    {QT_TRANSLATE_NOOP("Tr", "8位(256色)"), 8},
    {QT_TRANSLATE_NOOP("Tr", "24位(16M色)"), 24},
};

} // namespace

CParamsDlg::CParamsDlg() : CPropertyPage(IDD_PARAMS_PAGE)
{
    SetTemplate(Tr::tr("参数"), 326, 207);
    AddStatic(IDC_STATIC, Tr::tr("截屏前的等待时间:"), 20, 22, 80, 8);
    AddEdit(IDC_PARAMS_DELAY, 102, 19, 50, 14);
    AddStatic(IDC_STATIC, Tr::tr("秒"), 156, 22, 12, 8);
    AddStatic(IDC_STATIC, Tr::tr("每像素点位数:"), 20, 46, 80, 8);
    // The English items need a wider box.
    auto* pCombo = AddComboBox(IDC_PARAMS_BPP, 102, 43, ByLanguage(80, 104), 14);
    // A drop-down list: the user picks, nothing is typed, and the items keep their order.
    pCombo->setEditable(false);
    pCombo->setInsertPolicy(QComboBox::NoInsert);
    // The overlap is carried but not offered: its label, field and unit are hidden and disabled.
    QWidget* const overlapControls[] = {
        AddStatic(IDC_STATIC, Tr::tr("相邻两幅截屏之间重叠"), 20, 70, 80, 8),
        AddEdit(IDC_PARAMS_OVERLAP, 102, 67, 50, 14),
        AddStatic(IDC_STATIC, QStringLiteral("%"), 156, 70, 12, 8),
    };
    for (QWidget* pControl : overlapControls) {
        pControl->setEnabled(false);
        pControl->hide();
    }
    // In the hidden overlap's row.
    m_chkSettle =
        AddCheckBox(IDC_PARAMS_SETTLE, Tr::tr("等地图画完、不再变化再截屏（延时为最短等待）"), 20, 70, 290, 10);
}

CParamsDlg::~CParamsDlg() = default;

void CParamsDlg::DoDataExchange(CDataExchange* pDX)
{
    if (!m_cbBPP)
        m_cbBPP = qobject_cast<QComboBox*>(pDX->PrepareCtrl(IDC_PARAMS_BPP));
    DDX_Text(pDX, IDC_PARAMS_DELAY, m_fDelay);
    DDX_Text(pDX, IDC_PARAMS_OVERLAP, m_fOverlap);
    DDV_MinMaxFloat(pDX, m_fOverlap, 0.0f, 40.0f);
}

bool CParamsDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CTilmakAppCore* pApp = m_pApp;
    if (pApp)
        m_fDelay = pApp->delay;
    UpdateData(false);

    for (const DepthItem& item : kDepthItems)
        m_cbBPP->addItem(Tr::tr(item.text), item.nBPP);
    // A depth that is none of the four (the file may hold anything) leaves the box without a
    // selection, and OK then keeps the depth as it is.
    m_cbBPP->setCurrentIndex(-1);
    m_chkSettle->setChecked(!pApp || pApp->settle);
    if (pApp) {
        for (int i = 0; i < m_cbBPP->count(); ++i) {
            if (m_cbBPP->itemData(i).toInt() == pApp->BPP) {
                m_cbBPP->setCurrentIndex(i);
                break;
            }
        }
    }
    return true;
}

void CParamsDlg::OnOK()
{
    // The sheet has validated the page already when it was left or confirmed.
    UpdateData(true);
    if (CTilmakAppCore* pApp = m_pApp) {
        pApp->delay = m_fDelay;
        if (m_cbBPP->currentIndex() >= 0)
            pApp->BPP = m_cbBPP->currentData().toInt();
        pApp->overlap = m_fOverlap * 0.01f;
        pApp->settle = m_chkSettle->isChecked();
        if (!pApp->SaveSettings())
            AfxMessageBox(Tr::tr(kSaveSettingsFailed), MB_OK);
    }
    CPropertyPage::OnOK();
}

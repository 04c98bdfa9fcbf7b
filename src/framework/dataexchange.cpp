#include "framework/dataexchange.h"
#include "framework/uilanguage.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include "framework/dialogitems.h"
#include "framework/messagebox.h"

namespace {

// The number between the blanks, or an empty string when there are only blanks.
std::string Trimmed(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    const QString inner = text.mid(begin, end - begin);
    // Only ASCII can be part of a number; anything else makes the text no number at all.
    for (QChar c : inner)
        if (c.unicode() > 0x7F)
            return std::string(1, '?');
    return inner.toStdString();
}

// An optional sign and decimal digits only.
bool ParseInteger(const QString& text, long long& value, bool bAllowMinus)
{
    std::string s = Trimmed(text);
    std::size_t i = 0;
    bool bNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        bNegative = s[i] == '-';
        if (bNegative && !bAllowMinus)
            return false;
        ++i;
    }
    if (i == s.size())
        return false;
    unsigned long long magnitude = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        magnitude = magnitude * 10 + static_cast<unsigned>(s[i] - '0');
        if (magnitude > (1ULL << 40)) // far beyond 32 bits: stop before it could wrap
            return false;
    }
    value = bNegative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

void Prompt(const QString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

QString RangePrompt(const char* format, const QString& minText, const QString& maxText)
{
    return Tr::tr(format).arg(minText, maxText);
}

QString FormatG(double value, int nDigits)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, nDigits);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QWidget* CDataExchange::PrepareCtrl(int nID)
{
    m_pLastControl = m_pDlg->GetDlgItem(nID);
    return m_pLastControl;
}

void CDataExchange::Fail()
{
    m_bFailed = true;
    if (!m_pLastControl)
        return;
    m_pLastControl->setFocus(Qt::OtherFocusReason);
    if (auto* pEdit = qobject_cast<QLineEdit*>(m_pLastControl))
        pEdit->selectAll();
}

bool ParseDialogInt(const QString& text, int& value)
{
    long long v = 0;
    if (!ParseInteger(text, v, true) || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool ParseDialogUInt(const QString& text, unsigned& value)
{
    long long v = 0;
    if (!ParseInteger(text, v, false) || v > static_cast<long long>(UINT_MAX))
        return false;
    value = static_cast<unsigned>(v);
    return true;
}

bool ParseDialogDouble(const QString& text, double& value)
{
    const std::string s = Trimmed(text);
    // Sign, digits with at most one point (at least one digit), then an optional exponent.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    int nDigits = 0, nPoints = 0;
    for (; i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'); ++i)
        (s[i] == '.' ? nPoints : nDigits) += 1;
    if (nDigits == 0 || nPoints > 1)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t exponent = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == exponent)
            return false;
    }
    if (i != s.size())
        return false;
    // from_chars takes no leading plus; it reads the C locale's notation whatever the user's is.
    const std::size_t start = s[0] == '+' ? 1 : 0;
    double d = 0;
    const auto result = std::from_chars(s.data() + start, s.data() + s.size(), d, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != s.data() + s.size() || !std::isfinite(d))
        return false;
    value = d;
    return true;
}

QString FormatDialogFloat(float value)
{
    return FormatG(static_cast<double>(value), FLT_DIG);
}

QString FormatDialogDouble(double value)
{
    return FormatG(value, DBL_DIG);
}

namespace {

// The text exchange of one number: shown with format, read back with parse, which returns false
// for text that is no such number; then the prompt, and the exchange fails.
template <typename T, typename Format, typename Parse>
void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value, Format format, Parse parse, const char* prompt)
{
    if (pDX->Failed())
        return;
    pDX->PrepareCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlg->SetDlgItemText(nIDC, format(value));
        return;
    }
    if (!parse(pDX->m_pDlg->GetDlgItemText(nIDC), value)) {
        Prompt(Tr::tr(prompt));
        pDX->Fail();
    }
}

QString FormatInteger(long long value)
{
    return QString::number(value);
}

} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeNumber(pDX, nIDC, value, FormatInteger, ParseDialogInt, kPromptParseInt);
}

void DDX_Text(CDataExchange* pDX, int nIDC, unsigned& value)
{
    ExchangeNumber(pDX, nIDC, value, FormatInteger, ParseDialogUInt, kPromptParseUInt);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    ExchangeNumber(pDX, nIDC, value, FormatDialogDouble, ParseDialogDouble, kPromptParseReal);
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    // A number beyond the float's range would turn into infinity: it is no number here.
    auto parse = [](const QString& text, float& out) {
        double d = 0;
        if (!ParseDialogDouble(text, d) || std::fabs(d) > static_cast<double>(FLT_MAX))
            return false;
        out = static_cast<float>(d);
        return true;
    };
    ExchangeNumber(pDX, nIDC, value, FormatDialogFloat, parse, kPromptParseReal);
}

void DDX_Text(CDataExchange* pDX, int nIDC, QString& value)
{
    if (pDX->Failed())
        return;
    pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = pDX->m_pDlg->GetDlgItemText(nIDC);
    else
        pDX->m_pDlg->SetDlgItemText(nIDC, value);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->Failed())
        return;
    pDX->PrepareCtrl(nIDC);
    const QList<QAbstractButton*> group = pDX->m_pDlg->GetRadioGroup(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (qsizetype i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                value = static_cast<int>(i);
        return;
    }
    for (qsizetype i = 0; i < group.size(); ++i)
        CDialogItems::SetButtonChecked(group[i], i == value);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->Failed() || !pDX->m_bSaveAndValidate)
        return;
    if (value < minVal || value > maxVal) {
        Prompt(RangePrompt(kPromptIntRange, QString::number(minVal), QString::number(maxVal)));
        pDX->Fail();
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned minVal, unsigned maxVal)
{
    if (pDX->Failed() || !pDX->m_bSaveAndValidate)
        return;
    if (value < minVal || value > maxVal) {
        Prompt(RangePrompt(kPromptIntRange, QString::number(minVal), QString::number(maxVal)));
        pDX->Fail();
    }
}

void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal)
{
    if (pDX->Failed() || !pDX->m_bSaveAndValidate)
        return;
    if (value < minVal || value > maxVal) {
        Prompt(RangePrompt(kPromptRealRange, FormatDialogFloat(minVal), FormatDialogFloat(maxVal)));
        pDX->Fail();
    }
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    if (pDX->Failed() || !pDX->m_bSaveAndValidate)
        return;
    if (value < minVal || value > maxVal) {
        Prompt(RangePrompt(kPromptRealRange, FormatDialogDouble(minVal), FormatDialogDouble(maxVal)));
        pDX->Fail();
    }
}

void DDV_MaxChars(CDataExchange* pDX, const QString& value, int nChars)
{
    if (pDX->Failed())
        return;
    if (!pDX->m_bSaveAndValidate) {
        // The edit takes no more than that many characters in the first place.
        if (auto* pEdit = qobject_cast<QLineEdit*>(pDX->GetLastControl()))
            pEdit->setMaxLength(nChars);
        return;
    }
    if (value.size() > nChars) {
        Prompt(Tr::tr(kPromptStringSize).arg(nChars));
        pDX->Fail();
    }
}

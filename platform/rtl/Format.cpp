/*
 * Expands a format string into text, one specifier at a time. Both public overloads that take
 * settings build a short-lived TFormatter over the caller's format, arguments and settings, and
 * Run copies literal text until a percent sign hands over to Specifier. That parses index,
 * alignment, width and precision, has Argument append the value, then pads what was appended. The
 * read position and the argument index are shared by all these steps, so the order in which they
 * run decides which argument each one gets.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Exceptions.h"

namespace {

// Widths and precisions past this are taken as a broken format, not as a
// request for that much padding.
constexpr Integer MaxFieldSize = 1 << 20;

// Serves a single Run, because FPos and FArgIndex are not reset. It holds only references to its
// inputs, which must outlive it.
class TFormatter {
public:
    TFormatter(std::u16string_view format, std::span<const TVarRec> args, const TFormatSettings& settings)
        : FFormat(format), FArgs(args.data()), FArgCount(static_cast<Integer>(args.size())), FSettings(settings)
    {
    }

    UnicodeString Run()
    {
        UnicodeString out;
        // Only an estimate, eight characters per argument; the string still grows when the values
        // are longer.
        out.reserve(FFormat.size() + 8 * static_cast<size_t>(FArgCount));
        size_t n = FFormat.size();
        while (FPos < n) {
            size_t percent = FFormat.find(u'%', FPos);
            if (percent == std::u16string_view::npos)
                percent = n;
            out.append(FFormat.substr(FPos, percent - FPos));
            FPos = percent;
            if (FPos == n)
                break;
            // A lone percent sign at the end has no type letter and is an error, not literal text.
            if (++FPos == n)
                Invalid();
            if (FFormat[FPos] == u'%') {
                out += u'%';
                ++FPos;
                continue;
            }
            Specifier(out);
        }
        return out;
    }

private:
    std::u16string_view FFormat;
    const TVarRec* FArgs;
    Integer FArgCount;
    const TFormatSettings& FSettings;
    size_t FPos = 0;
    Integer FArgIndex = 0;

    [[noreturn]] void Invalid() const
    {
        throw EConvertError(u"Format '" + UnicodeString(FFormat) + u"' invalid or incompatible with argument");
    }

    // Each call moves on by one, so "%*d" takes its width from one argument and its value from the
    // next.
    const TVarRec& NextArg()
    {
        if (FArgIndex >= FArgCount)
            throw EConvertError(u"No argument for format '" + UnicodeString(FFormat) + u"'");
        return FArgs[FArgIndex++];
    }

    // Gives 0 at the end of the format, so the parsing code can test the next character without a
    // bounds check.
    char16_t Peek() const { return FPos < FFormat.size() ? FFormat[FPos] : u'\0'; }

    // Digits, or "*" for an integer argument; false when neither is there.
    bool Number(Integer& value)
    {
        if (Peek() == u'*') {
            ++FPos;
            const TVarRec& a = NextArg();
            if (a.Kind() != TVarRec::TKind::Int && a.Kind() != TVarRec::TKind::UInt)
                Invalid();
            Int64 v = a.AsInt();
            // A negative "*" counts as 0. A huge one becomes MaxFieldSize + 1 before the narrowing
            // cast, so that the check at the end still rejects it.
            value = v < 0 ? 0 : v > MaxFieldSize ? MaxFieldSize + 1 : static_cast<Integer>(v);
        } else if (Peek() >= u'0' && Peek() <= u'9') {
            value = 0;
            while (Peek() >= u'0' && Peek() <= u'9') {
                // Stops accumulating once past the limit, which keeps value from overflowing
                // however many digits follow; the rest are just skipped.
                if (value <= MaxFieldSize)
                    value = value * 10 + (FFormat[FPos] - u'0');
                ++FPos;
            }
        } else {
            return false;
        }
        if (value > MaxFieldSize)
            Invalid();
        return true;
    }

    void Specifier(UnicodeString& out)
    {
        Integer width = -1, precision = -1, number;
        bool left = false;
        // A leading number may be an index or a width, and only a following colon tells which.
        // "%1:-8.3f" gives index 1, left alignment, width 8, precision 3; "%8d" gives width 8.
        bool hasNumber = Number(number);
        if (hasNumber && Peek() == u':') {
            ++FPos;
            // Later specifiers carry on from here: after "%1:s" a plain "%s" takes argument 2,
            // counted from 0.
            FArgIndex = number;
            hasNumber = false;
        }
        if (!hasNumber) {
            if (Peek() == u'-') {
                left = true;
                ++FPos;
            }
            hasNumber = Number(number);
        }
        if (hasNumber)
            width = number;
        if (Peek() == u'.') {
            ++FPos;
            // A point without a number means precision 0, whereas no point leaves -1, which
            // selects the type's default.
            if (!Number(precision))
                precision = 0;
        }
        char16_t type = Peek();
        if (type >= u'A' && type <= u'Z')
            type += 32;
        // May step past the end when the type letter is absent, but type is then 0 and Argument
        // throws before FPos is used again.
        ++FPos;
        size_t start = out.size();
        Argument(out, type, precision);
        size_t length = out.size() - start;
        // Width is a minimum and never cuts: 42 under "%5d" gets three spaces in front, under
        // "%-5d" three behind.
        if (width > 0 && static_cast<size_t>(width) > length) {
            if (left)
                out.append(width - length, u' ');
            else
                out.insert(start, width - length, u' ');
        }
    }

    void Argument(UnicodeString& out, char16_t type, Integer precision)
    {
        using K = TVarRec::TKind;
        // Checked before NextArg, so an unknown letter is reported as an invalid format even when
        // no arguments are left.
        if (type != u'd' && type != u'u' && type != u'x' && type != u'e' && type != u'f' && type != u'g' &&
            type != u'n' && type != u'm' && type != u'p' && type != u's')
            Invalid();
        const TVarRec& a = NextArg();
        const bool integer = a.Kind() == K::Int || a.Kind() == K::UInt;
        switch (type) {
        case u'd':
        case u'u':
        case u'x': {
            if (!integer)
                Invalid();
            bool negative = false;
            UInt64 bits = a.AsUInt();
            // A 32-bit value was widened with its sign when stored; cutting it back makes -1 under
            // "%x" show FFFFFFFF instead of sixteen F digits.
            if (a.Kind() == K::Int && !a.Is64Bit() && type != u'd')
                bits = static_cast<Cardinal>(a.AsInt());
            else if (a.Kind() == K::Int && type == u'd' && a.AsInt() < 0) {
                negative = true;
                // Negating as unsigned also works for the lowest Int64, whose magnitude does not
                // fit in a signed value.
                bits = 0 - bits;
            }
            UnicodeString digits = type == u'x' ? IntToHex(bits, 1) : UIntToStr(bits);
            if (negative)
                out += u'-';
            // Precision is the minimum digit count, without the sign: -42 under "%.5d" gives
            // -00042.
            if (precision > static_cast<Integer>(digits.size()))
                out.append(precision - digits.size(), u'0');
            out += digits;
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            // Integers are not converted; passing one to a float specifier raises the error.
            if (a.Kind() != K::Float)
                Invalid();
            double v = a.AsFloat();
            switch (type) {
            case u'e':
                out += FloatToStrF(v, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, FSettings);
                break;
            case u'f':
                out += FloatToStrF(v, TFloatFormat::ffFixed, 18, precision < 0 ? 2 : precision, FSettings);
                break;
            case u'g':
                out += FloatToStrF(v, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 3, FSettings);
                break;
            case u'n':
                out += FloatToStrF(v, TFloatFormat::ffNumber, 18, precision < 0 ? 2 : precision, FSettings);
                break;
            default:
                out += FloatToStrF(v, TFloatFormat::ffCurrency, 18,
                                   precision < 0 ? FSettings.CurrencyDecimals : precision, FSettings);
                break;
            }
            break;
        }
        case u'p':
            if (a.Kind() != K::Pointer)
                Invalid();
            out += IntToHex(reinterpret_cast<UInt64>(a.AsPointer()), 16);
            break;
        default: { // s
            std::u16string_view text;
            // Declared outside the branch because text points at it until the append below.
            char16_t c;
            if (a.Kind() == K::String) {
                text = a.AsString();
            } else if (a.Kind() == K::Char) {
                c = a.AsChar();
                text = {&c, 1};
            } else {
                Invalid();
            }
            // For strings precision is a maximum length: "%.3s" turns "abcdef" into "abc".
            if (precision >= 0 && static_cast<size_t>(precision) < text.size())
                text = text.substr(0, precision);
            out.append(text);
            break;
        }
        }
    }
};

} // namespace

UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args, const TFormatSettings& settings)
{
    return TFormatter(format, std::span<const TVarRec>(args.begin(), args.size()), settings).Run();
}

UnicodeString Format(std::u16string_view format, std::span<const TVarRec> args, const TFormatSettings& settings)
{
    return TFormatter(format, args, settings).Run();
}

UnicodeString Format(std::u16string_view format, std::initializer_list<TVarRec> args)
{
    return Format(format, args, DefaultFormatSettings());
}

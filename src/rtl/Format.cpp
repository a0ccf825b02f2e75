// Format: "%" [index ":"] ["-"] [width] ["." precision] type.
#include "rtl/Format.h"

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

#include <charconv>

namespace brevan {

namespace {

// Widths and precisions beyond this are taken as a broken format item
// rather than a request for megabytes of blanks.
constexpr int64_t MaxWidth = 1'000'000;

// Walks fmt once, copying literal text and expanding each item; pos_ is the cursor in fmt and
// argIndex_ the next argument, and every helper shares both. It holds references to out and fs, so
// it lives only for one call.
class Formatter {
public:
    Formatter(std::string& out, std::string_view fmt, std::span<const FormatArg> args, const TFormatSettings& fs)
        : out_(out), fmt_(fmt), args_(args), fs_(fs) {}

    void Run() {
        const size_t n = fmt_.size();
        while (pos_ < n) {
            const size_t percent = fmt_.find('%', pos_);
            if (percent == std::string_view::npos) {
                out_.append(fmt_.substr(pos_));
                return;
            }
            out_.append(fmt_.substr(pos_, percent - pos_));
            pos_ = percent + 1;
            // "%%" gives one '%'; a lone '%' at the end reaches FormatItem, which finds no type
            // and raises Invalid.
            if (pos_ < n && fmt_[pos_] == '%') {
                out_ += '%';
                ++pos_;
                continue;
            }
            FormatItem();
        }
    }

private:
    [[noreturn]] void Invalid() const {
        throw EConvertError("Format '" + std::string(fmt_) + "' invalid or incompatible with argument");
    }
    [[noreturn]] void Missing() const {
        throw EConvertError("No argument for format '" + std::string(fmt_) + "'");
    }

    char Peek() const { return pos_ < fmt_.size() ? fmt_[pos_] : '\0'; }

    const FormatArg& NextArg() {
        if (argIndex_ >= args_.size()) Missing();
        return args_[argIndex_++];
    }

    // A number or "*" (the next argument, which must be an integer).
    bool ReadCount(int64_t& v) {
        if (Peek() == '*') {
            ++pos_;
            const FormatArg& a = NextArg();
            if (a.kind() != FormatArg::Kind::Int) Invalid();
            v = a.AsInt();
            // A '*' value may be negative: a negative width aligns left, and a negative precision
            // means none.
            if (v > MaxWidth || v < -MaxWidth) Invalid();
            return true;
        }
        if (Peek() < '0' || Peek() > '9') return false;
        v = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            v = v * 10 + (fmt_[pos_++] - '0');
            // Checked per digit, so v never grows past MaxWidth * 10 + 9.
            if (v > MaxWidth) Invalid();
        }
        return true;
    }

    void FormatItem() {
        bool left = false;
        int64_t width = 0;
        bool haveWidth = ReadCount(width);
        // A number followed by ':' is an argument index, not a width; it moves argIndex_, so "%1:s
        // %s" uses arguments 1 and 2, and a width may still follow.
        if (haveWidth && Peek() == ':') {
            ++pos_;
            if (width < 0) Invalid();
            argIndex_ = static_cast<size_t>(width);
            width = 0;
            haveWidth = false;
        }
        // '-' is read only when no width came first, so it may follow an index's ':'.
        if (!haveWidth) {
            if (Peek() == '-') {
                left = true;
                ++pos_;
            }
            ReadCount(width);
        }
        if (width < 0) {  // a negative "*" width aligns left
            left = true;
            width = -width;
        }
        int64_t precision = -1;
        if (Peek() == '.') {
            ++pos_;
            precision = 0;
            ReadCount(precision);
            if (precision < 0) precision = -1;
        }
        if (pos_ >= fmt_.size()) Invalid();
        // Setting bit 0x20 lower-cases letters, so "%D" and "%d" are the same.
        const char type = static_cast<char>(fmt_[pos_++] | 0x20);
        // The value comes after any '*' arguments: "%*d" takes the width first, then the number.
        const FormatArg& arg = NextArg();
        const size_t start = out_.size();
        Convert(type, arg, precision);
        Pad(start, width, left);
    }

    void Convert(char type, const FormatArg& arg, int64_t precision) {
        using K = FormatArg::Kind;
        const auto prec = static_cast<int>(precision);
        switch (type) {
            case 'd':
                if (arg.kind() == K::Int) {
                    const int64_t v = arg.AsInt();
                    // Negating through uint64_t gives the magnitude even of the most negative
                    // int64_t, whose absolute value no int64_t holds.
                    AppendInteger(v < 0, v < 0 ? 0ULL - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), 10, prec);
                } else if (arg.kind() == K::UInt) {
                    AppendInteger(false, arg.AsUInt(), 10, prec);
                } else {
                    Invalid();
                }
                return;
            case 'u':
            case 'x':
                // Signed arguments are read as unsigned: a non-wide -1 keeps its low 32 bits and
                // prints as FFFFFFFF with %x.
                AppendInteger(false, UnsignedOf(arg), type == 'u' ? 10 : 16, prec);
                return;
            case 'e':
                // Precision means significant digits here: 15 by default, with at least 3 exponent
                // digits, so 1.5 gives "1.50000000000000E+000".
                AppendFloat(arg, ffExponent, precision < 0 ? 15 : prec, 3);
                return;
            case 'f':
                // Precision means decimal places for %f, %n and %m (2 by default, CurrencyDecimals
                // for %m); 18 is the significant-digit limit beyond which FloatToStrF switches to
                // general form.
                AppendFloat(arg, ffFixed, 18, precision < 0 ? 2 : prec);
                return;
            case 'g':
                // An exact decimal without a precision: all its digits, as given.
                if (arg.kind() == K::Decimal && precision < 0) {
                    // DecimalToStr keeps every digit as written, where a 15-digit precision would
                    // round.
                    out_ += DecimalToStr(arg.AsText(), fs_);
                    return;
                }
                AppendFloat(arg, ffGeneral, precision < 0 ? 15 : prec, 3);
                return;
            case 'n':
                AppendFloat(arg, ffNumber, 18, precision < 0 ? 2 : prec);
                return;
            case 'm':
                AppendFloat(arg, ffCurrency, 18, precision < 0 ? fs_.CurrencyDecimals : prec);
                return;
            case 's': {
                if (arg.kind() != K::String && arg.kind() != K::Char) Invalid();
                std::string_view text = arg.AsText();
                if (precision >= 0) text = text.substr(0, Utf8Offset(text, static_cast<size_t>(precision)));
                out_.append(text);
                return;
            }
            default:
                Invalid();
        }
    }

    uint64_t UnsignedOf(const FormatArg& arg) const {
        if (arg.kind() == FormatArg::Kind::UInt) return arg.AsUInt();
        if (arg.kind() != FormatArg::Kind::Int) Invalid();
        const auto v = static_cast<uint64_t>(arg.AsInt());
        return arg.IsWide() ? v : (v & 0xFFFFFFFFULL);
    }

    // A float, or an exact decimal laid out from its own digits.
    void AppendFloat(const FormatArg& arg, TFloatFormat format, int precision, int digits) {
        if (arg.kind() == FormatArg::Kind::Decimal)
            out_ += DecimalToStrF(arg.AsText(), format, precision, digits, fs_);
        else if (arg.kind() == FormatArg::Kind::Float)
            out_ += FloatToStrF(arg.AsFloat(), format, precision, digits, fs_);
        else
            Invalid();
    }

    // Sign, then at least precision digits (upper-case hexadecimal).
    void AppendInteger(bool negative, uint64_t magnitude, int base, int precision) {
        char buf[24];
        // 24 characters hold the 20 decimal digits of the largest uint64_t.
        const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, base);
        const auto len = static_cast<int>(res.ptr - buf);
        if (base == 16)
            for (char* p = buf; p < res.ptr; ++p)
                if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 32);
        if (negative) out_ += '-';
        // Zeros go between sign and digits: -5 with %.3d gives "-005".
        if (precision > len) out_.append(static_cast<size_t>(precision - len), '0');
        out_.append(buf, static_cast<size_t>(len));
    }

    // Pads what was appended since start to width characters.
    void Pad(size_t start, int64_t width, bool left) {
        if (width <= 0) return;
        // Length is measured with Utf8Length of the appended text; right alignment inserts blanks
        // at start, before any sign, so %5d with -3 gives "   -3".
        const size_t length = Utf8Length(std::string_view(out_).substr(start));
        if (length >= static_cast<size_t>(width)) return;
        const size_t blanks = static_cast<size_t>(width) - length;
        if (left) {
            out_.append(blanks, ' ');
        } else {
            out_.insert(start, blanks, ' ');
        }
    }

    std::string& out_;
    std::string_view fmt_;
    std::span<const FormatArg> args_;
    const TFormatSettings& fs_;
    size_t pos_ = 0;
    size_t argIndex_ = 0;
};

}  // namespace

void FormatTo(std::string& out, std::string_view fmt, std::span<const FormatArg> args, const TFormatSettings& fs) {
    Formatter(out, fmt, args, fs).Run();
}

std::string Format(std::string_view fmt, std::span<const FormatArg> args, const TFormatSettings& fs) {
    std::string out;
    // Capacity guess only: the format plus 16 bytes per argument.
    out.reserve(fmt.size() + 16 * args.size());
    FormatTo(out, fmt, args, fs);
    return out;
}

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args, const TFormatSettings& fs) {
    // The list's elements stay alive for the whole call, so the span over them stays valid.
    return Format(fmt, std::span<const FormatArg>(args.begin(), args.size()), fs);
}

std::string FormatFixed(std::string_view fmt, std::initializer_list<FormatArg> args) {
    // Format with the settings CFormats returns instead of the caller's.
    return Format(fmt, args, CFormats());
}

}  // namespace brevan

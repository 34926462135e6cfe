/*
 * Decodes UTF-8 and places text in a box without knowing any font: advances and kerning come in
 * through callbacks. layout() splits the text at newlines, wraps each paragraph, measures the
 * lines, sizes the box and then walks the lines again to give each glyph a pen position, with y
 * growing upward from the bottom of the box. Measuring, wrapping and placing have to apply the
 * same advance and kerning rules, or lines would miss their alignment.
 */
#include "engine/drawables/LabelLayout.h"

#include <algorithm>

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A no-break space (U+00A0) is not listed, so lines are neither broken after it nor trimmed of it.
bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

using Line = std::u32string;

class LineMeasure {
public:
    LineMeasure(const LabelLayout::AdvanceFn& advance, const LabelLayout::KerningFn& kerning)
        : advance_(advance), kerning_(kerning) {}

    // Width of the line without its trailing spaces.
    float width(const Line& line) const {
        // Trailing spaces are left out so that centred and right-aligned lines line up by their
        // last visible character.
        size_t end = line.size();
        while (end > 0 && isSpace(line[end - 1])) {
            --end;
        }
        float total = 0;
        char32_t previous = 0;
        for (size_t i = 0; i < end; ++i) {
            const float a = advance_(line[i]);
            // A character without a glyph is skipped and `previous` stays, so its neighbours are
            // kerned as if adjacent.
            if (a < 0) {
                continue;
            }
            if (previous != 0 && kerning_) {
                total += kerning_(previous, line[i]);
            }
            total += a;
            previous = line[i];
        }
        return total;
    }

private:
    const LabelLayout::AdvanceFn& advance_;
    const LabelLayout::KerningFn& kerning_;
};

// Index 0 is refused because a break there would leave nothing on the current line.
bool canBreakBefore(const Line& line, size_t i) {
    return i > 0 && (isSpace(line[i - 1]) || LabelLayout::isBreakAnywhere(line[i - 1]) ||
                     LabelLayout::isBreakAnywhere(line[i]));
}

void trimLeadingSpaces(Line& line) {
    size_t n = 0;
    while (n < line.size() && isSpace(line[n])) {
        ++n;
    }
    line.erase(0, n);
}

void trimTrailingSpaces(Line& line) {
    while (!line.empty() && isSpace(line.back())) {
        line.pop_back();
    }
}

// The width of a line as it grows, one character at a time: the same sum, in the same order, as
// LineMeasure::width of a line that does not end in a space.
class RunningWidth {
public:
    RunningWidth(const LabelLayout::AdvanceFn& advance, const LabelLayout::KerningFn& kerning)
        : advance_(advance), kerning_(kerning) {}

    void reset(const Line& line) {
        total_ = 0;
        previous_ = 0;
        for (char32_t c : line) {
            add(c);
        }
    }
    void add(char32_t c) {
        const float a = advance_(c);
        if (a < 0) {
            return;
        }
        if (previous_ != 0 && kerning_) {
            total_ += kerning_(previous_, c);
        }
        total_ += a;
        previous_ = c;
    }
    float total() const { return total_; }

private:
    const LabelLayout::AdvanceFn& advance_;
    const LabelLayout::KerningFn& kerning_;
    float total_ = 0;
    char32_t previous_ = 0;
};

// Greedy word wrap: break at the last space (or between characters of scripts without spaces);
// a word wider than the line is cut between characters. The width grows with each character and
// is measured again only for what moves to the next line, so the cost is linear in the text.
void wrapParagraph(const Line& paragraph, float width, RunningWidth& running,
                   std::vector<Line>& lines) {
    Line current;
    running.reset(current);
    for (char32_t c : paragraph) {
        current.push_back(c);
        running.add(c);
        // Spaces do not trigger a break and may hang past the edge; a lone character stays however
        // wide it is, which ends the loop. The rest can still be too wide: at width 45, with "i "
        // 5 wide and each w 10, "i wwwww" gives "i", "wwww" and "w".
        while (width > 0 && current.size() > 1 && !isSpace(current.back()) &&
               running.total() > width) {
            // With advances of 10 and width 50, "aa bbb" overflows at the last b and is cut at 3,
            // giving "aa" and "bbb". "abcdef" has no break, so the cut stays 0 and falls back to
            // the last character: "abcde" and "f".
            size_t cut = 0;
            for (size_t i = current.size() - 1; i > 0; --i) {
                if (canBreakBefore(current, i)) {
                    cut = i;
                    break;
                }
            }
            if (cut == 0) {
                cut = current.size() - 1;
            }
            Line next = current.substr(cut);
            current.erase(cut);
            trimTrailingSpaces(current);
            lines.push_back(std::move(current));
            trimLeadingSpaces(next);
            current = std::move(next);
            running.reset(current);
        }
    }
    trimTrailingSpaces(current);
    // Pushed even when empty, so that a blank line in the text keeps its height.
    lines.push_back(std::move(current));
}

}  // namespace

bool LabelLayout::isBreakAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, kana, unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x2FFFF);
}

std::u32string LabelLayout::decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        int extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            code = b & 0x1F;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            code = b & 0x0F;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            code = b & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Counts the bytes taken, lead byte included. When a sequence breaks off, the offending
        // byte is not consumed: E2 82 41 gives one replacement and then "A".
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) {
                break;
            }
            code = (code << 6) | (s[i + j] & 0x3F);
        }
        // `minimum` rejects overlong forms: C0 80 would decode to 0, below 0x80. Surrogates and
        // values past the Unicode range are refused too, with one replacement for the whole
        // sequence.
        if (j <= static_cast<size_t>(extra) || code < minimum || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(kReplacement);
            i += std::max<size_t>(1, j);
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

LabelLayout::Result LabelLayout::layout(const Input& input, const AdvanceFn& advance,
                                        const KerningFn& kerning) {
    Result result;
    const LineMeasure measure(advance, kerning);
    RunningWidth running(advance, kerning);
    const float pad = std::max(0.0f, input.padding);
    // The padding is taken off both sides, so width 100 with padding 3 wraps at 94. A value of 0
    // turns wrapping off.
    const float wrapWidth = input.width > 0 ? std::max(0.0f, input.width - 2 * pad) : 0.0f;

    std::vector<Line> lines;
    Line paragraph;
    for (char32_t c : input.text) {
        if (c == U'\r') {
            continue;
        }
        if (c == U'\n') {
            wrapParagraph(paragraph, wrapWidth, running, lines);
            paragraph.clear();
        } else {
            paragraph.push_back(c);
        }
    }
    wrapParagraph(paragraph, wrapWidth, running, lines);
    // wrapParagraph() makes one line even of nothing; empty text must count no lines and add no
    // text height.
    if (input.text.empty()) {
        lines.clear();
    }

    float widest = 0;
    for (const Line& line : lines) {
        result.lineWidths.push_back(measure.width(line));
        widest = std::max(widest, result.lineWidths.back());
    }
    const float lineHeight = input.lineHeight;
    const float textHeight = lineHeight * static_cast<float>(lines.size());
    result.contentSize.width = input.width > 0 ? input.width : widest + 2 * pad;
    result.contentSize.height = input.height > 0 ? input.height : textHeight + 2 * pad;

    const float boxHeight = result.contentSize.height;
    // Top edge of the text block. For a box 100 high, text 40 high and padding 2 it is 98 at the
    // top, 70 when centred and 42 at the bottom.
    float blockTop = boxHeight - pad;
    if (input.vAlignment == TextVAlignment::CENTER) {
        blockTop = (boxHeight + textHeight) / 2;
    } else if (input.vAlignment == TextVAlignment::BOTTOM) {
        blockTop = textHeight + pad;
    }
    // Each line's glyph box sits in the middle of its line height.
    const float firstBaseline = blockTop - (lineHeight + input.ascender + input.descender) / 2;

    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const float lineWidth = result.lineWidths[li];
        float x = pad;
        if (input.hAlignment == TextHAlignment::CENTER) {
            x = (result.contentSize.width - lineWidth) / 2;
        } else if (input.hAlignment == TextHAlignment::RIGHT) {
            x = result.contentSize.width - pad - lineWidth;
        }
        // With blockTop 70, line height 20, ascender 12 and descender -4, the first baseline is 70
        // - 28 / 2 = 56 and the second 36. The first glyph box then spans 68 to 52, centred in the
        // line from 70 to 50.
        const float baseline = firstBaseline - lineHeight * static_cast<float>(li);
        char32_t previous = 0;
        for (char32_t c : line) {
            const float a = advance(c);
            if (a < 0) {
                continue;
            }
            if (previous != 0 && kerning) {
                x += kerning(previous, c);
            }
            result.glyphs.push_back({c, Vec2(x, baseline), static_cast<int>(li)});
            x += a;
            previous = c;
        }
    }
    return result;
}

}  // namespace engine

/*
 * Evaluates arithmetic text by recursive descent, one method per precedence level. parseExpression
 * handles + and -, parseTerm handles * and /, parsePower handles right-associative ^, and
 * parseUnary handles signs and parentheses around parseNumber. Each level advances the shared
 * position on success and returns false on any malformed or non-finite step.
 * evaluateNumberExpression then also demands that every character was consumed.
 */
#include "kit/textfields/number_expression_parser.h"

#include <QLocale>
#include <cmath>

namespace fluent::textfields {

bool NumberExpressionParser::match(QChar c) {
    if (position < text.size() && text.at(position) == c) {
        ++position;
        return true;
    }
    return false;
}

void NumberExpressionParser::skipSpaces() {
    while (position < text.size() && text.at(position).isSpace()) ++position;
}

// Depth grows only inside parentheses and exponents, so kMaxDepth bounds the recursion. The loop
// folds left to right: "8-3-2" gives (8-3)-2 = 3.
bool NumberExpressionParser::parseExpression(double& out, int depth) {
    if (depth > kMaxDepth) return false;
    if (!parseTerm(out, depth)) return false;
    for (;;) {
        skipSpaces();
        const bool plus = match(QLatin1Char('+'));
        if (!plus && !match(QLatin1Char('-'))) return true;
        double rhs = 0.0;
        if (!parseTerm(rhs, depth)) return false;
        out = plus ? out + rhs : out - rhs;
    }
}

bool NumberExpressionParser::parseTerm(double& out, int depth) {
    if (!parsePower(out, depth)) return false;
    for (;;) {
        skipSpaces();
        const bool times = match(QLatin1Char('*'));
        if (!times && !match(QLatin1Char('/'))) return true;
        double rhs = 0.0;
        if (!parsePower(rhs, depth)) return false;
        if (times) {
            out *= rhs;
        } else {
            // A divisor of 1e-12 or less fails the whole parse, so "1/0" is refused rather than
            // yielding infinity.
            if (std::fabs(rhs) <= kDivisionEpsilon) return false;
            out /= rhs;
        }
    }
}

// The exponent is parsed by recursion, so "2^3^2" is 2^(3^2) = 512. An overflowing power such as
// "10^400" is refused by the isfinite check.
bool NumberExpressionParser::parsePower(double& out, int depth) {
    if (depth > kMaxDepth) return false;
    if (!parseUnary(out, depth)) return false;
    skipSpaces();
    if (!match(QLatin1Char('^'))) return true;
    double exponent = 0.0;
    if (!parsePower(exponent, depth + 1)) return false;
    out = std::pow(out, exponent);
    return std::isfinite(out);
}

// Any run of signs is accepted, and each minus flips the sign: "--3" gives 3. The sign belongs to
// the operand before any power, so "-2^2" gives pow(-2, 2) = 4, and "2^-1" gives 0.5.
bool NumberExpressionParser::parseUnary(double& out, int depth) {
    bool negate = false;
    for (;;) {
        skipSpaces();
        if (match(QLatin1Char('+'))) continue;
        if (match(QLatin1Char('-'))) {
            negate = !negate;
            continue;
        }
        break;
    }
    skipSpaces();
    if (match(QLatin1Char('('))) {
        if (!parseExpression(out, depth + 1)) return false;
        skipSpaces();
        if (!match(QLatin1Char(')'))) return false;
    } else if (!parseNumber(out)) {
        return false;
    }
    if (negate) out = -out;
    return true;
}

// Needs at least one digit before or after the point, so "5." and ".5" are read but "." is not. An
// exponent is kept only if digits follow. Otherwise position returns to the 'e', so "2e" reads 2
// and leaves "e" for the caller to reject.
bool NumberExpressionParser::parseNumber(double& out) {
    skipSpaces();
    const qsizetype start = position;
    auto skipDigits = [this] {
        qsizetype count = 0;
        while (position < text.size() && text.at(position).isDigit()) {
            ++position;
            ++count;
        }
        return count;
    };
    qsizetype digits = skipDigits();
    if (match(QLatin1Char('.'))) digits += skipDigits();
    if (digits == 0) return false;
    if (position < text.size() && (text.at(position) == QLatin1Char('e') || text.at(position) == QLatin1Char('E'))) {
        const qsizetype letter = position++;
        if (!match(QLatin1Char('+'))) match(QLatin1Char('-'));
        if (skipDigits() == 0) position = letter;
    }
    bool ok = false;
    // isDigit() also takes non-ASCII digits, which the C locale refuses here.
    out = QLocale::c().toDouble(QStringView(text).mid(start, position - start), &ok);
    return ok && std::isfinite(out);
}

std::optional<double> evaluateNumberExpression(const QString& text) {
    NumberExpressionParser parser{text, 0};
    double result = 0.0;
    if (!parser.parseExpression(result, 0)) return std::nullopt;
    parser.skipSpaces();
    // Leftover text fails the whole input: "2 3" stops after 2 and is refused.
    if (parser.position != text.size() || !std::isfinite(result)) return std::nullopt;
    return result;
}

}  // namespace fluent::textfields

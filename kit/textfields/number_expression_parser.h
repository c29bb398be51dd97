#pragma once

// Reads the small arithmetic expressions a number box accepts ("2*60+30",
// "(1.5+2)^2"). Every input ends in a value or a refusal: the reader never
// loops without consuming, and nesting is capped so the stack stays small.

#include <QString>
#include <optional>

namespace fluent::textfields {

struct NumberExpressionParser {
    // Deepest nesting of parentheses and exponents that is still read.
    static constexpr int kMaxDepth = 128;
    // Divisors of this magnitude or less are refused rather than divided by.
    static constexpr double kDivisionEpsilon = 1e-12;

    QString text;
    qsizetype position = 0;

    // A sum of terms; on success `out` holds the value and `position` stands after it.
    bool parseExpression(double& out, int depth);
    bool parseTerm(double& out, int depth);
    bool parsePower(double& out, int depth);
    bool parseUnary(double& out, int depth);
    bool parseNumber(double& out);
    bool match(QChar c);
    void skipSpaces();
};

// The whole text as one expression with nothing left over and a finite result.
std::optional<double> evaluateNumberExpression(const QString& text);

}  // namespace fluent::textfields

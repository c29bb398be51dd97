#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>
#include <random>

#include "kit/textfields/number_expression_parser.h"

using fluent::textfields::evaluateNumberExpression;
using fluent::textfields::NumberExpressionParser;

namespace {

struct Case {
    const char* text;
    std::optional<double> expected;  // nullopt: refused
};

QString nested(int depth, const QString& core) {
    return QString(depth, QLatin1Char('(')) + core + QString(depth, QLatin1Char(')'));
}

}  // namespace

TEST(NumberExpressionParser, Table) {
    const Case cases[] = {
        // precedence and associativity
        {"2*60+30", 150},
        {"10 - 2 - 3", 5},
        {"2+3*4", 14},
        {"2^3^2", 512},
        {"2^3*2", 16},
        {"8/4/2", 1},
        {"(1.5+2)^2", 12.25},
        // unary signs bind tighter than ^
        {"-2^2", 4},
        {"--3", 3},
        {"- (1+2)", -3},
        {"3 - -3", 6},
        {"2^-2", 0.25},
        {"+ - + 4", -4},
        // whitespace anywhere between tokens
        {"  7 ", 7},
        {"\t( 1 +\n2 ) * 3", 9},
        // numbers
        {"1e3", 1000},
        {"1.5E-2", 0.015},
        {".5", 0.5},
        {"5.", 5},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        // division by (nearly) zero
        {"1/0", std::nullopt},
        {"1/1e-13", std::nullopt},
        {"1/(2-2)", std::nullopt},
        {"1/2e-12", 5e11},
        // overflow and NaN
        {"10^400", std::nullopt},
        {"(-8)^(1/3)", std::nullopt},
        {"1e308*10", std::nullopt},
        {"1e309", std::nullopt},
        {"1e308+1e308", std::nullopt},
        // junk after a valid prefix, missing parts
        {"2(3)", std::nullopt},
        {"2 3", std::nullopt},
        {"12abc", std::nullopt},
        {"1+", std::nullopt},
        {"(1+2", std::nullopt},
        {"1+2)", std::nullopt},
        {"*3", std::nullopt},
        {"3**2", std::nullopt},
        {"1,5", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // an Arabic-Indic digit: isDigit, but not a C-locale number
    };
    for (const Case& c : cases) {
        const auto result = evaluateNumberExpression(QString::fromUtf8(c.text));
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.text;
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*result, *c.expected) << c.text;
        }
    }
}

TEST(NumberExpressionParser, NestingIsCappedAt128Levels) {
    const int max = NumberExpressionParser::kMaxDepth;
    EXPECT_EQ(evaluateNumberExpression(nested(max, QStringLiteral("-4"))), -4.0);
    EXPECT_FALSE(evaluateNumberExpression(nested(max + 1, QStringLiteral("4"))));

    // Exponents count as levels too: 2^2^...^2 with 129 operators nests 129 deep.
    QString chain = QStringLiteral("1");
    for (int i = 0; i < max; ++i) chain += QStringLiteral("^1");
    EXPECT_EQ(evaluateNumberExpression(chain), 1.0);
    EXPECT_FALSE(evaluateNumberExpression(chain + QStringLiteral("^1")));

    // Far deeper input is refused without exhausting the stack.
    EXPECT_FALSE(evaluateNumberExpression(nested(200000, QStringLiteral("1"))));
    EXPECT_FALSE(evaluateNumberExpression(QString(200000, QLatin1Char('('))));
}

TEST(NumberExpressionParser, VeryLongFlatInputs) {
    // Sums, products and sign runs are loops, not recursion.
    QString sum = QStringLiteral("0");
    for (int i = 0; i < 100000; ++i) sum += QStringLiteral("+1");
    EXPECT_EQ(evaluateNumberExpression(sum), 100000.0);
    EXPECT_EQ(evaluateNumberExpression(QString(100001, QLatin1Char('-')) + QStringLiteral("2")), -2.0);
    EXPECT_EQ(evaluateNumberExpression(QString(400, QLatin1Char('9'))), std::nullopt);  // beyond double
    // The C-locale conversion refuses a number that underflows to zero.
    EXPECT_EQ(evaluateNumberExpression(QStringLiteral("0.") + QString(5000, QLatin1Char('0')) + QStringLiteral("1")),
              std::nullopt);
    EXPECT_EQ(evaluateNumberExpression(QString(5000, QLatin1Char('0')) + QStringLiteral("1.5")), 1.5);
}

TEST(NumberExpressionParser, RandomInputsEndInAValueOrARefusal) {
    // Bounded fuzzing from tokens, so that a good share of the inputs parse;
    // any crash found here is kept in the table above.
    const char* const tokens[] = {"1", "23", "4.5", ".5", "7.", "1e3", "2E-2", "9e", "+", "-",     "*",
                                  "/", "^",  "(",   ")",  " ",  "\t",  "x",    ".",  "0", "1e308", "e"};
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> pick(0, int(std::size(tokens)) - 1);
    std::uniform_int_distribution<int> len(0, 80);
    int accepted = 0;
    for (int i = 0; i < 50000; ++i) {
        QString text;
        const int n = len(rng);
        for (int k = 0; k < n; ++k) text += QLatin1String(tokens[pick(rng)]);
        const auto result = evaluateNumberExpression(text);
        if (result) {
            ++accepted;
            EXPECT_TRUE(std::isfinite(*result)) << text.toStdString();
        }
    }
    EXPECT_GT(accepted, 100);  // the generator does reach valid expressions
}

// corvane-bench regex [LENGTH [EXPRESSION]]: times one TRegexp::find of an expression
// against a text of LENGTH "a" characters. The default expression, fifteen "a*" and a
// "b", makes classic backtracking take exponential time; here it answers in time
// proportional to the text length times the expression size.

#include "workload.h"

#include "model/filter.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace corvane::bench {
namespace {

int runRegex(const std::vector<std::string>& args)
{
    const std::size_t length = args.size() > 0 ? std::stoul(args[0]) : 16000;
    std::string expression;
    if (args.size() > 1) {
        expression = args[1];
    } else {
        for (int i = 0; i < 15; ++i)
            expression += "a*";
        expression += 'b';
    }
    TRegexp re(expression);
    if (const int status = re.status(); status != TRegexp::eRE_OK) {
        std::fprintf(stderr, "regex: '%s' does not compile (status %d)\n", expression.c_str(), status);
        return 1;
    }
    const std::string text(length, 'a');
    const auto begin = std::chrono::steady_clock::now();
    const TRegexp::Tmatch match = re.find(text, 0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    std::printf("expression=%s text_bytes=%zu position=%lld length=%lld seconds=%.6f\n",
                expression.c_str(), length, static_cast<long long>(match.position),
                static_cast<long long>(match.found() ? match.length : 0), elapsed.count());
    return 0;
}

}  // namespace

CORVANE_WORKLOAD("regex", "[LENGTH [EXPRESSION]]", runRegex);

}  // namespace corvane::bench

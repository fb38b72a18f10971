// Template expansion over 1 KB, 100 KB and 1 MB texts: time per byte must stay flat.
#include "desk/core/GenerateText.h"

#include <benchmark/benchmark.h>

namespace {

TemplateValues sampleValues()
{
    TemplateValues v;
    for (std::size_t k = 0; k < kTemplateKeyCount; ++k)
        v.value[k] = QStringLiteral("value of %1").arg(QString::fromLatin1(kTemplateKeyNames[k]));
    v[TemplateKey::CallerCompany].clear(); // so that some optional parts go
    return v;
}

// A message-like block of about 200 characters with six placeholders in both
// forms and two optional parts (one kept, one dropped), repeated to the size.
QString sampleTemplate(qsizetype bytes)
{
    const QString block
        = QStringLiteral("Dear %RecipientName%, %CallerPerson% from %CallerCity% called for %CompanyName%."
                         "<| Company: %CallerCompany%.|><| Phone: $CallerPhoneNr$.|> %YouveBeenLong% - "
                         "$TheCallerShort$. Note: %MoreInfos% (%UserInitials%, %CurrentDate%)\r\n");
    QString text;
    text.reserve(bytes + block.size());
    while (text.size() < bytes)
        text += block;
    text.truncate(bytes);
    return text;
}

void BM_GenerateText(benchmark::State &state)
{
    const QString text = sampleTemplate(state.range(0));
    const TemplateValues values = sampleValues();
    for (auto _ : state)
        benchmark::DoNotOptimize(GenerateText(text, values));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateText)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMicrosecond);

// Only markers: nested and stray ones, the worst case of the optional parts.
void BM_OptionalPartsManyMarkers(benchmark::State &state)
{
    QString text;
    while (text.size() < state.range(0))
        text += QStringLiteral("<|a %CallerCompany%|>b|>c<|d<|e|>f|>");
    const TemplateValues values = sampleValues();
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolveOptionalParts(text, values));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_OptionalPartsManyMarkers)
    ->Arg(1 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

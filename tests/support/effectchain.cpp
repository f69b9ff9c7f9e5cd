/*
 * Runs one libsox effect between the library's own input and output effects and writes the result
 * as a signed integer wavpcm file. It returns any error together with the clip count. The files
 * are opened first, then the three-effect chain is built and flowed. Once the chain exists, it is
 * deleted and both files are closed whether or not a step failed.
 */
#include "tests/support/effectchain.h"

#include <QFile>

#include <sox.h>

#include <cstdlib>
#include <vector>

EffectRun runThroughEffect(const QString &from, const QString &to, const sox_effect_handler_t *effect,
                           const QStringList &options, unsigned channels, unsigned bits)
{
    EffectRun result;
    sox_format_t *in = sox_open_read(QFile::encodeName(from).constData(), nullptr, nullptr, nullptr);
    if (!in)
        return {QStringLiteral("cannot open ") + from};
    // The output keeps the input's rate. It keeps the input's channel count too, unless channels
    // is non-zero. Both precision and encoding follow bits.
    sox_signalinfo_t outSignal = in->signal;
    if (channels > 0)
        outSignal.channels = channels;
    outSignal.precision = bits;
    sox_encodinginfo_t encoding{};
    sox_init_encodinginfo(&encoding);
    encoding.encoding = SOX_ENCODING_SIGN2;
    encoding.bits_per_sample = bits;
    sox_format_t *out = sox_open_write(QFile::encodeName(to).constData(), &outSignal, &encoding,
                                       "wavpcm", nullptr, nullptr);
    if (!out) {
        sox_close(in);
        return {QStringLiteral("cannot write ") + to};
    }
    sox_effects_chain_t *chain = sox_create_effects_chain(&in->encoding, &out->encoding);
    sox_signalinfo_t signal = in->signal;
    const sox_effect_handler_t *handlers[] = {sox_find_effect("input"), effect, sox_find_effect("output")};
    // The input and output effects each take their open format as their only argument, passed as a
    // cast pointer.
    char *inArgs[] = {reinterpret_cast<char *>(in)};
    char *outArgs[] = {reinterpret_cast<char *>(out)};
    std::vector<QByteArray> optionBytes;
    std::vector<char *> effectArgs;
    for (const QString &option : options)
        optionBytes.push_back(option.toLatin1());
    // The Latin-1 copies stay in optionBytes until the function returns, so the char pointers
    // handed to libsox stay backed while the chain runs.
    for (QByteArray &option : optionBytes)
        effectArgs.push_back(option.data());
    char **args[] = {inArgs, effectArgs.data(), outArgs};
    const int counts[] = {1, int(effectArgs.size()), 1};
    // Stops at the first effect that rejects its options or cannot join the chain. The error gives
    // its position: 0 for input, 1 for the effect, 2 for output.
    for (int i = 0; i < 3 && result.error.isEmpty(); ++i) {
        sox_effect_t *e = sox_create_effect(handlers[i]);
        if (sox_effect_options(e, counts[i], args[i]) != SOX_SUCCESS
            || sox_add_effect(chain, e, &signal, &out->signal) != SOX_SUCCESS)
            result.error = QStringLiteral("cannot add effect %1").arg(i);
        free(e);
    }
    if (result.error.isEmpty() && sox_flow_effects(chain, nullptr, nullptr) != SOX_SUCCESS)
        result.error = QStringLiteral("the chain failed");
    // Clips are read even after a failure. The count covers both the chain's effects and the
    // output writer.
    result.clips = sox_effects_clips(chain) + out->clips;
    sox_delete_effects_chain(chain);
    sox_close(out);
    sox_close(in);
    return result;
}

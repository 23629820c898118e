// Formulas of the action scripts, parsed and evaluated against a few variables.

#include "game/effects/FormulaParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    FormulaVariableMap variables;
    SetFormulaVariable(variables, "x", 2.5);
    SetFormulaVariable(variables, "width", 800);
    SetFormulaVariable(variables, "t", 0);
    FormulaParser parser(text);
    parser.SetVariables(&variables);
    try {
        parser.Parse();
        parser.Evaluate();
    } catch (const ParserError&) {
    }
    EvaluateFormula(&variables, text);
    return 0;
}

/*
 * Reads an "action" XML document into a reusable template: a texture table, formula variables,
 * named command lists and objects, each object getting clones of the commands written inside it.
 * Top-level variables are evaluated once in document order, and every command list then gets its
 * own copy, so a "setVar" inside a list affects only the later commands of that list. At run time
 * an object pulls named lists in through InsertMutatorList, which caps how many commands it may
 * insert within one update. Update scales time by the script speed, and Clone builds the deep copy
 * that players step and draw.
 */
#include "game/effects/ActionScript.h"

#include "framework/files/TinyXmlFunctions.h"
#include "game/effects/ActionObject.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Time attributes are in seconds and commands count 10 ms ticks, so time="1.5" becomes 150 ticks.
constexpr float kTicksPerSecond = 100.0f;
// Degrees to radians, so angle="90" becomes about 1.5708.
constexpr float kRadiansPerDegree = 0.017453292f;

// A plain integer as strtol reads it, held to the range of int.
int ReadPlainInteger(const char* text)
{
    // Base 10 with no end pointer: reading stops at the first non-digit, so "12px" gives 12 and
    // "abc" gives 0. Where long is wider than int, the clamps below turn "5000000000" into
    // INT_MAX.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// The time attribute in seconds, as ticks.
float ReadTime(const TiXmlElement* element, FormulaVariableMap& variables)
{
    // A missing time gives 0 ticks, which for mutMove means running for ever, as mutatorLerp's
    // comment says.
    return ReadFormulaAttribute("time", element, variables, 0.0f) * kTicksPerSecond;
}

// The command an element names, or null (and for "setVar" the variable stored).
BaseAction* ReadCommand(const TiXmlElement* element, const std::map<std::string, std::string>& textures,
                        FormulaVariableMap& variables)
{
    // The element name picks the command; an unknown name falls through to null, and ParseCommands
    // skips it.
    const std::string& kind = element->ValueStr();
    auto number = [&](const char* name, float defaultValue) {
        return ReadFormulaAttribute(name, element, variables, defaultValue);
    };
    if (kind == "setVar") {
        const char* name = element->Attribute("name");
        const char* value = element->Attribute("value");
        // The value is evaluated against the current copy, so value="n+1" sees any earlier setVar
        // of the same list; a missing name or value changes nothing.
        if (name != nullptr && value != nullptr)
            SetFormulaVariable(variables, name, EvaluateFormula(&variables, value));
        return nullptr;
    }
    if (kind == "setTexture") {
        const char* name = element->Attribute("name");
        if (name == nullptr)
            return nullptr;
        auto found = textures.find(name);
        // A name missing from the texture table still makes a command, with an empty image id.
        return new mutatorSetTexture(found != textures.end() ? found->second : std::string());
    }
    if (kind == "addMutList") {
        const char* listName = element->Attribute("dataRef");
        // Only the name is stored and no lookup happens here, so the list need not exist when this
        // is parsed.
        return listName != nullptr ? new mutatorAddMutators(listName) : nullptr;
    }
    // Attributes are evaluated in the table's order: an "=" in one is seen by the next.
    if (kind == "mutMoveTo" || kind == "mutMoveOffset" || kind == "mutScaleTo") {
        // An absent x or y means scale 1 for mutScaleTo and position 0 for the two moves; it does
        // not mean keeping the current value.
        const float defaultValue = kind == "mutScaleTo" ? 1.0f : 0.0f;
        const float x = number("x", defaultValue);
        const float y = number("y", defaultValue);
        // Time is read after x and y, so a formula in it sees any assignment made while they were
        // evaluated.
        const float time = ReadTime(element, variables);
        if (kind == "mutMoveTo")
            return new mutatorMoveTo(x, y, time);
        if (kind == "mutMoveOffset")
            return new mutatorMoveOffset(x, y, time);
        return new mutatorScaleTo(x, y, time);
    }
    if (kind == "mutMove") {
        const float x = number("x", 0);
        const float y = number("y", 0);
        const float speed = number("speed", 0);
        return new mutatorMove(x, y, speed, ReadTime(element, variables));
    }
    // Every mutWait read from XML gets the wait-for-earlier flag, so each one is a barrier.
    if (kind == "mutWait")
        return new mutatorWait(ReadTime(element, variables), true);
    if (kind == "mutWaitTick")
        return new mutatorWaitTick(ReadTime(element, variables));
    if (kind == "mutResetTick")
        return new mutatorResetTick(ReadTime(element, variables));
    if (kind == "mutRotateTo") {
        // Degrees in, radians stored: angle="180" gives about 3.1416.
        const float angle = number("angle", 0) * kRadiansPerDegree;
        return new mutatorRotateTo(angle, ReadTime(element, variables));
    }
    if (kind == "mutColorTo") {
        // Each channel defaults to 1, full intensity; a="0.5" fades alpha to half.
        const float a = number("a", 1);
        const float r = number("r", 1);
        const float g = number("g", 1);
        const float b = number("b", 1);
        return new mutatorColorTo(a, r, g, b, ReadTime(element, variables));
    }
    return nullptr;
}

// Deletes the owned commands and empties the vector, so no deleted pointer stays in it.
void DeleteList(ActionScript::MutatorList& list)
{
    for (BaseAction* mutator : list)
        delete mutator;
    list.clear();
}

} // namespace

float ReadFormulaAttribute(const char* name, const TiXmlElement* element, FormulaVariableMap& variables,
                           float defaultValue)
{
    const char* text = element->Attribute(name);
    if (text == nullptr)
        return defaultValue;
    // EvaluateFormula's double is narrowed to float; the variables may be changed by an assignment
    // inside the formula.
    return float(EvaluateFormula(&variables, text));
}

ActionScript::ActionScript(const std::string& path)
{
    // If loading fails, Parse is not called and the script keeps its defaults: speed 1, size 0, no
    // objects or lists.
    TiXmlDocument document;
    if (Zorva::LoadXmlDocument(document, path))
        Parse(document);
}

ActionScript::~ActionScript()
{
    for (ActionObject* object : mObjects)
        delete object;
    mObjects.clear();
    // The lists own their commands, and each object owns its own clones, so both sets are deleted.
    for (auto& [name, list] : mMutatorLists)
        DeleteList(list);
}

void ActionScript::Parse(const TiXmlDocument& document)
{
    // Only the first "action" element is read; its children are taken kind by kind, not in their
    // mixed document order.
    const TiXmlElement* root = document.FirstChildElement("action");
    if (root == nullptr)
        return;
    // Speed is parsed with strtod, not as a formula; text such as "abc" gives 0, and Update then
    // does nothing.
    if (const char* speed = root->Attribute("speed"))
        mSpeed = float(std::strtod(speed, nullptr));
    if (const char* width = root->Attribute("width"))
        mWidth = ReadPlainInteger(width);
    if (const char* height = root->Attribute("height"))
        mHeight = ReadPlainInteger(height);

    // A later texture with the same name overwrites the earlier entry.
    for (const TiXmlElement* e = root->FirstChildElement("texture"); e != nullptr;
         e = e->NextSiblingElement("texture")) {
        const char* dataRef = e->Attribute("dataRef");
        const char* name = e->Attribute("name");
        if (dataRef != nullptr && name != nullptr)
            mTextures[name] = dataRef;
    }

    // Each variable may use the ones defined before it. The finished map is passed by const
    // reference, so no list or object can change it.
    FormulaVariableMap variables;
    for (const TiXmlElement* e = root->FirstChildElement("variable"); e != nullptr;
         e = e->NextSiblingElement("variable")) {
        const char* name = e->Attribute("name");
        const char* value = e->Attribute("value");
        if (name == nullptr || value == nullptr)
            continue;
        const double result = EvaluateFormula(&variables, value);
        SetFormulaVariable(variables, name, result);
    }

    for (const TiXmlElement* e = root->FirstChildElement("dataMutList"); e != nullptr;
         e = e->NextSiblingElement("dataMutList")) {
        const char* name = e->Attribute("name");
        if (name == nullptr)
            continue;
        MutatorList list;
        // A list with no recognised command is dropped, and any earlier list of that name stays as
        // it was.
        if (!ParseCommands(e->FirstChild(), list, variables))
            continue;
        // For a repeated name, the later list wins. The earlier commands are deleted before the
        // move, so they are not leaked.
        MutatorList& stored = mMutatorLists[name];
        DeleteList(stored);
        stored = std::move(list);
    }

    // Objects are read after every list; an object with no name attribute is ignored.
    for (const TiXmlElement* e = root->FirstChildElement("object"); e != nullptr;
         e = e->NextSiblingElement("object")) {
        if (e->Attribute("name") != nullptr)
            ParseObject(e, variables);
    }
}

bool ActionScript::ParseCommands(const TiXmlNode* first, MutatorList& list, const FormulaVariableMap& variables)
{
    // A private copy, so setVar and "=" inside these commands never reach the caller's map or
    // other lists.
    FormulaVariableMap own = variables;
    for (const TiXmlNode* node = first; node != nullptr; node = node->NextSibling()) {
        // Text and comment nodes have no element and are skipped.
        const TiXmlElement* element = node->ToElement();
        if (element == nullptr)
            continue;
        if (BaseAction* mutator = ReadCommand(element, mTextures, own))
            list.push_back(mutator);
    }
    // Both callers pass an empty list, so true means at least one command was read.
    return !list.empty();
}

void ActionScript::ParseObject(const TiXmlElement* element, const FormulaVariableMap& variables)
{
    const char* name = element->Attribute("name");
    auto* object = new ActionObject(this, name != nullptr ? name : "");
    MutatorList list;
    if (ParseCommands(element->FirstChild(), list, variables)) {
        for (BaseAction* mutator : list)
            object->AddMutator(mutator, 0);
        DeleteList(list);
    }
    // The object is kept even when it has no commands.
    mObjects.push_back(object);
}

bool ActionScript::InsertMutatorList(ActionObject* object, const std::string& name, int mode)
{
    auto found = mMutatorLists.find(name);
    if (object == nullptr || found == mMutatorLists.end() || found->second.empty())
        return false;
    const MutatorList& list = found->second;
    // The test is on the whole list, so a list is never inserted in part. With the counter at
    // 4094, a 3-command list gives 4097 > 4096 and is refused.
    if (object->mInsertedThisUpdate + int(list.size()) > ActionObject::kMaxInsertionsPerUpdate)
        return false;
    object->mInsertedThisUpdate += int(list.size());
    if (mode == 0) {
        for (const BaseAction* mutator : list)
            object->AddMutator(mutator, mode);
    } else {
        // Modes 1 and 2 put each clone before the one added just before it, so walking backwards
        // keeps the order. For A,B,C at the front: C, then B before it, then A gives A,B,C. In
        // mode 2 the cursor ends on A.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            object->AddMutator(*it, mode);
    }
    return true;
}

void ActionScript::Update(float dt)
{
    // Within 0.001 of zero every object is frozen. A negative speed passes a negative dt.
    if (std::fabs(mSpeed) < 0.001f)
        return;
    for (ActionObject* object : mObjects)
        object->Update(dt * mSpeed);
}

void ActionScript::Draw(Zorva::Graphics* g, float x, float y, float scale)
{
    for (ActionObject* object : mObjects)
        object->Draw(g, x, y, scale);
}

ActionScript* ActionScript::Clone() const
{
    // Default-constructed, so no file is read; every field is copied below.
    auto* clone = new ActionScript();
    clone->mSpeed = mSpeed;
    clone->mWidth = mWidth;
    clone->mHeight = mHeight;
    clone->mTextures = mTextures;
    for (const ActionObject* object : mObjects)
        clone->mObjects.push_back(object->CloneFor(clone));
    for (const auto& [name, list] : mMutatorLists) {
        MutatorList& copy = clone->mMutatorLists[name];
        for (const BaseAction* mutator : list)
            copy.push_back(mutator->Clone());
    }
    return clone;
}

#pragma once

#include "game/effects/FormulaParser.h"

#include <map>
#include <string>
#include <vector>

class ActionObject;
class BaseAction;
class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace Zorva {
class Graphics;
}

// A scripted animation: named sprites driven by timed commands, read from an XML file
// ("action" with "texture", "variable", "dataMutList" and "object" children). Loaded
// scripts are templates; players step and draw clones of them.
class ActionScript {
public:
    using MutatorList = std::vector<BaseAction*>;

    float mSpeed = 1.0f;
    int mWidth = 0;
    int mHeight = 0;
    std::map<std::string, std::string> mTextures; // texture name -> image id
    std::map<std::string, MutatorList> mMutatorLists;
    std::vector<ActionObject*> mObjects;

    ActionScript() = default;
    // Reads the file through the archive layer; a missing or malformed file leaves the
    // script empty.
    explicit ActionScript(const std::string& path);
    ActionScript(const ActionScript&) = delete;
    ActionScript& operator=(const ActionScript&) = delete;
    ~ActionScript();

    void Parse(const TiXmlDocument& document);
    // Appends one command per recognised element from the node on; true when the list is
    // not empty afterwards. "setVar" and "=" change only a private copy of the variables.
    bool ParseCommands(const TiXmlNode* first, MutatorList& list, const FormulaVariableMap& variables);
    void ParseObject(const TiXmlElement* element, const FormulaVariableMap& variables);

    // Adds the named list to the object (mode as ActionObject::AddMutator) so that the
    // object receives it in its own order; false for an empty or unknown list, and once the
    // object has inserted too many commands within one update.
    bool InsertMutatorList(ActionObject* object, const std::string& name, int mode);

    // Steps every object by dt (in ticks) times the speed; nothing at a speed near 0.
    void Update(float dt);
    void Draw(Zorva::Graphics* g, float x, float y, float scale);
    void DrawAt(Zorva::Graphics* g, int x, int y, float scale) { Draw(g, float(x), float(y), scale); }
    // A private copy for playing; shares nothing with this one but image references.
    ActionScript* Clone() const;
};

// The attribute evaluated as a formula against the variables, or the default when the
// element has no such attribute; a formula error gives 0.
float ReadFormulaAttribute(const char* name, const TiXmlElement* element, FormulaVariableMap& variables,
                           float defaultValue);

/*
 * Keeps one loosely typed value, with type_ telling which of the scalar union, the string or the
 * two owned containers counts. Readers switch on that tag and convert between scalar kinds,
 * falling back to zero, false or empty when there is nothing to convert. Copies are deep, while
 * moves hand over the containers and leave the source as NONE. The const container readers never
 * change the value, but the non-const ones turn it into the kind asked for.
 */
#include "engine/base/Value.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace engine {
namespace {

// The const readers return references to these when the kind does not match, so they must live as
// long as the program does.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

std::string formatReal(double v) {
    std::ostringstream out;
    // 17 significant digits bring any double back exactly when read again. The price is that 0.1
    // prints as 0.10000000000000001.
    out.precision(17);
    out << v;
    return out.str();
}

}  // namespace

const Value Value::Null;

Value::Value(int v) : type_(Type::INTEGER) {
    scalar_.int_ = v;
}
Value::Value(float v) : type_(Type::FLOAT) {
    scalar_.float_ = v;
}
Value::Value(double v) : type_(Type::DOUBLE) {
    scalar_.double_ = v;
}
Value::Value(bool v) : type_(Type::BOOLEAN) {
    scalar_.bool_ = v;
}
// A null pointer becomes an empty string, since std::string must not be built from null.
Value::Value(const char* v) : type_(Type::STRING), string_(v != nullptr ? v : "") {}
Value::Value(std::string v) : type_(Type::STRING), string_(std::move(v)) {}
Value::Value(ValueVector v)
    : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v))) {}

// Containers are copied through the copy constructor of their elements, so a nested tree is
// duplicated to its leaves and the two values share nothing.
Value::Value(const Value& other)
    : type_(other.type_), scalar_(other.scalar_), string_(other.string_) {
    if (other.vector_) {
        vector_ = std::make_unique<ValueVector>(*other.vector_);
    }
    if (other.map_) {
        map_ = std::make_unique<ValueMap>(*other.map_);
    }
}

Value::Value(Value&& other) noexcept
    : type_(other.type_),
      scalar_(other.scalar_),
      string_(std::move(other.string_)),
      vector_(std::move(other.vector_)),
      map_(std::move(other.map_)) {
    // The container pointers of the source are null by now. With its old tag, asValueVector() or
    // asValueMap() would dereference one.
    other.type_ = Type::NONE;
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The copy is finished before anything here is replaced. A failed allocation leaves this
        // value as it was, and assigning an element of its own container works, because the
        // element is copied before that container is freed.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        type_ = other.type_;
        scalar_ = other.scalar_;
        string_ = std::move(other.string_);
        vector_ = std::move(other.vector_);
        map_ = std::move(other.map_);
        other.type_ = Type::NONE;
    }
    return *this;
}

Value::~Value() = default;

void Value::clear() {
    type_ = Type::NONE;
    scalar_ = {};
    string_.clear();
    vector_.reset();
    map_.reset();
}

namespace {

// Numbers from files may be anything: out-of-range ones are held at the int limits, NaN is 0.
int saturatedInt(double value) {
    // Only NaN differs from itself. It has to be caught first: it fails both range tests below and
    // would reach the cast, which is undefined for it.
    if (!(value == value)) {
        return 0;
    }
    // A cast from a double outside the range of int is undefined, so both ends are cut off before
    // it: 3e9 gives 2147483647. Values inside lose their fraction, so -2.7 gives -2.
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

}  // namespace

int Value::asInt() const {
    switch (type_) {
        case Type::INTEGER:
            return scalar_.int_;
        case Type::FLOAT:
            return saturatedInt(scalar_.float_);
        case Type::DOUBLE:
            return saturatedInt(scalar_.double_);
        case Type::BOOLEAN:
            return scalar_.bool_ ? 1 : 0;
        case Type::STRING:
            // Reads the leading whole number and ignores the rest: "12abc" gives 12, "3.9" gives 3
            // and "abc" gives 0. A long can be wider than an int, so "9999999999" is held at
            // 2147483647.
            return saturatedInt(static_cast<double>(std::strtol(string_.c_str(), nullptr, 10)));
        default:
            return 0;
    }
}

float Value::asFloat() const {
    // Integers beyond 2^24 may be rounded here: 16777217 comes back as 16777216.
    return static_cast<float>(asDouble());
}

double Value::asDouble() const {
    switch (type_) {
        case Type::INTEGER:
            return scalar_.int_;
        case Type::FLOAT:
            return scalar_.float_;
        case Type::DOUBLE:
            return scalar_.double_;
        case Type::BOOLEAN:
            return scalar_.bool_ ? 1.0 : 0.0;
        case Type::STRING:
            // Stops at the first character that does not fit, so "1.5x" is 1.5, and text with no
            // number in front is 0.
            return std::strtod(string_.c_str(), nullptr);
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (type_) {
        case Type::INTEGER:
            return scalar_.int_ != 0;
        case Type::FLOAT:
            return scalar_.float_ != 0.0f;
        case Type::DOUBLE:
            return scalar_.double_ != 0.0;
        case Type::BOOLEAN:
            return scalar_.bool_;
        case Type::STRING:
            // The match is exact and not numeric: "0.0" and "no" both count as true.
            return !(string_.empty() || string_ == "0" || string_ == "false");
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::INTEGER:
            return std::to_string(scalar_.int_);
        case Type::FLOAT:
            return formatReal(scalar_.float_);
        case Type::DOUBLE:
            return formatReal(scalar_.double_);
        case Type::BOOLEAN:
            return scalar_.bool_ ? "true" : "false";
        case Type::STRING:
            return string_;
        default:
            return "";
    }
}

const ValueVector& Value::asValueVector() const {
    // On a match the reference points into this value and ends with it, or when the value is
    // assigned or turned into another kind.
    return type_ == Type::VECTOR ? *vector_ : kEmptyVector;
}

const ValueMap& Value::asValueMap() const {
    return type_ == Type::MAP ? *map_ : kEmptyMap;
}

ValueVector& Value::asValueVector() {
    if (type_ != Type::VECTOR) {
        // Wipes the scalar and string too, so nothing of the former kind stays behind the new tag.
        // A value that is already a vector skips this and keeps its elements.
        clear();
        type_ = Type::VECTOR;
        vector_ = std::make_unique<ValueVector>();
    }
    return *vector_;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::MAP) {
        clear();
        type_ = Type::MAP;
        map_ = std::make_unique<ValueMap>();
    }
    return *map_;
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place when comparing: INTEGER 1 and DOUBLE 1.0 differ, although both
    // read as 1.
    if (type_ != other.type_) {
        return false;
    }
    switch (type_) {
        case Type::NONE:
            return true;
        case Type::INTEGER:
            return scalar_.int_ == other.scalar_.int_;
        case Type::FLOAT:
            return scalar_.float_ == other.scalar_.float_;
        case Type::DOUBLE:
            return scalar_.double_ == other.scalar_.double_;
        case Type::BOOLEAN:
            return scalar_.bool_ == other.scalar_.bool_;
        case Type::STRING:
            return string_ == other.string_;
        case Type::VECTOR:
            // Compares element by element through this same operator, so nested containers are
            // compared to their leaves.
            return *vector_ == *other.vector_;
        case Type::MAP:
            return *map_ == *other.map_;
    }
    return false;
}

}  // namespace engine

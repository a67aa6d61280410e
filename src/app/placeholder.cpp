namespace bms::app {}

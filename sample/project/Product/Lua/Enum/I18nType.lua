-- The text types of the sample's localised texts: a reference "Sample,key,arg" names its type by
-- the key here, by the full value or by the value without its "configI18n" start.
return {
  Sample = "configI18nSample",
  Tip = "configI18nTips",
}
